/*
 * Turns a list of numbered sentences into sentence-file text and supplies the sample data set's
 * English and French sentences. SampleSentences builds the list for a language and
 * SentenceFileText formats it. Scrambling and writing are left to the caller.
 */
#include "SentenceWriters.h"

// Texts are copied byte for byte, with no change of encoding or line ends.
std::string SentenceFileText(const std::vector<SentenceIn>& sentences, const std::string& lineEnd)
{
    std::string text;
    // Each sentence gives two lines: a percent sign and the id, then the text. For example {7,
    // "Hi"} with "\r\n" gives "%7\r\nHi\r\n", and an empty list gives an empty string.
    for (const SentenceIn& s : sentences) text += "%" + std::to_string(s.id) + lineEnd + s.text + lineEnd;
    return text;
}

// Returns a fresh list on each call. Languages 1 and 2 use the same ids, so a lookup by id finds
// the matching text in either language.
std::vector<SentenceIn> SampleSentences(int language)
{
    // Byte escapes are Windows-1252: \xE0 a grave, \xE9 e acute, \xE8 e grave, \xE7 c cedilla.
    switch (language) {
    // The English set is in ascending id order, and each id appears once. SentenceFileText keeps
    // this order.
    case 1:
        return {{1, "Pommet and Friends"},
                {2, "Welcome to the station!"},
                {3, "Find the key, then go home."},
                {4, "Time left:"},
                {5, "Score"},
                {6, "Well done, boy!"},
                // The front-end screens: the run-time texts (100, 105), the profile screen,
                // the main menu, the save screen and the buttons' captions.
                {100, "."},
                {105, "."},
                {550, "Start a new story with Pommet."},
                {551, "Go on with the story."},
                {552, "Play freely in the whole world."},
                {553, "Play hide and seek."},
                {554, "Look at the artworks you won."},
                {555, "Watch the movies again."},
                {560, "START"},
                {561, "HIDE"},
                {562, "ARTWORKS"},
                {563, "MOVIES"},
                {564, "OPTIONS"},
                {570, "Choose a profile."},
                {571, "Hello! Choose a profile to play."},
                {572, "Welcome back! Choose your profile."},
                {573, "Do you want to wipe this profile?"},
                {574, "Yes."},
                {575, "No."},
                {576, "Pick the profile to wipe."},
                {580, "PROFILE 1"},
                {581, "PROFILE 2"},
                {582, "PROFILE 3"},
                {583, "TRASH"},
                {584, "YES"},
                {585, "NO"},
                {590, "CREATE"},
                {591, "NO SAVE"},
                {592, "DELETE"},
                {593, "MEMORY"},
                {701, "Change the options."},
                {9004, "Play without saving?"},
                {9006, "Delete the save file?"},
                {9007, "Go to the data management?"},
                {9008, "Create a save file?"},
                {9050, "There is no save file."},
                {10008, "Saving. Do not turn the console off."},
                {10011, "Not enough free blocks."},
                {10012, "Not enough free files."},
                {10020, "The save file is damaged."}};
    // The French set repeats the English ids in the same order.
    case 2:
        // Some literals are split after a hex escape because an escape takes every hex digit that
        // follows it. "\xC9ER" would read as the one escape \xC9E, so "CR\xC9" "ER" keeps the E as
        // a letter. The same holds for "donn\xE9" "es" and "ab\xEEm\xE9" "e".
        return {{1, "Pommet et ses amis"},
                {2, "Bienvenue \xE0 la gare !"},
                {3, "Trouve la cl\xE9, puis rentre \xE0 la maison."},
                {4, "Temps restant :"},
                {5, "Score"},
                {6, "Tr\xE8s bien, gar\xE7on !"},
                {100, "."},
                {105, "."},
                {550, "Commence une nouvelle histoire avec Pommet."},
                {551, "Continue l'histoire."},
                {552, "Joue librement dans tout le monde."},
                {553, "Joue \xE0 cache-cache."},
                {554, "Regarde les dessins gagn\xE9s."},
                {555, "Revois les films."},
                {560, "JOUER"},
                {561, "CACHE"},
                {562, "DESSINS"},
                {563, "FILMS"},
                {564, "OPTIONS"},
                {570, "Choisis un profil."},
                {571, "Bonjour ! Choisis un profil pour jouer."},
                {572, "Te revoil\xE0 ! Choisis ton profil."},
                {573, "Veux-tu effacer ce profil ?"},
                {574, "Oui."},
                {575, "Non."},
                {576, "Choisis le profil \xE0 effacer."},
                {580, "PROFIL 1"},
                {581, "PROFIL 2"},
                {582, "PROFIL 3"},
                {583, "EFFACER"},
                {584, "OUI"},
                {585, "NON"},
                {590, "CR\xC9" "ER"},
                {591, "SANS SAUVEGARDE"},
                {592, "SUPPRIMER"},
                {593, "M\xC9MOIRE"},
                {701, "Change les options."},
                {9004, "Jouer sans sauvegarder ?"},
                {9006, "Supprimer la sauvegarde ?"},
                {9007, "Aller \xE0 la gestion des donn\xE9" "es ?"},
                {9008, "Cr\xE9" "er une sauvegarde ?"},
                {9050, "Il n'y a pas de sauvegarde."},
                {10008, "Sauvegarde. N'\xE9teins pas la console."},
                {10011, "Pas assez de blocs libres."},
                {10012, "Pas assez de fichiers libres."},
                {10020, "La sauvegarde est ab\xEEm\xE9" "e."}};
    // Any other language gives an empty list, which SentenceFileText turns into empty text.
    default:
        return {};
    }
}
