// Game-layer hooks that start-up calls; filled in as the game grows.
void RegisterGameClasses() {}
