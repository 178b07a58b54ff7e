#include "SentenceWriters.h"

std::string SentenceFileText(const std::vector<SentenceIn>& sentences, const std::string& lineEnd)
{
    std::string text;
    for (const SentenceIn& s : sentences) text += "%" + std::to_string(s.id) + lineEnd + s.text + lineEnd;
    return text;
}

std::vector<SentenceIn> SampleSentences(int language)
{
    // Byte escapes are Windows-1252: \xE0 a grave, \xE9 e acute, \xE8 e grave, \xE7 c cedilla.
    switch (language) {
    case 1:
        return {{1, "Pommet and Friends"},
                {2, "Welcome to the station!"},
                {3, "Find the key, then go home."},
                {4, "Time left:"},
                {5, "Score"},
                {6, "Well done, boy!"}};
    case 2:
        return {{1, "Pommet et ses amis"},
                {2, "Bienvenue \xE0 la gare !"},
                {3, "Trouve la cl\xE9, puis rentre \xE0 la maison."},
                {4, "Temps restant :"},
                {5, "Score"},
                {6, "Tr\xE8s bien, gar\xE7on !"}};
    default:
        return {};
    }
}
