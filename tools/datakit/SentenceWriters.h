// Sentence files: the numbered texts of one language, "SENTENCE/<language>.txt" in plain text
// and ".cst" scrambled (every byte, line ends included, XORed with the data key's low byte;
// ScrambleScript does it). Texts are Windows-1252 bytes, written as they are. Each sentence
// is an id line "%<id>" then its text line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SentenceIn {
    int32_t     id;
    std::string text;                       // Windows-1252 bytes, no line end
};

// The sentences' lines, each ended by lineEnd.
std::string SentenceFileText(const std::vector<SentenceIn>& sentences, const std::string& lineEnd = "\r\n");
// The sample data set's sentences of a language: 1 English, 2 French; none for the others.
std::vector<SentenceIn> SampleSentences(int language);
