/*
 * Turns a text description into a big file. Run splits the text at each LF, and Tokenize breaks
 * each line into bare or quoted tokens. Statement then applies a top-level setting, writes a whole
 * small-resource record, or opens a frame. While frames are open, every line goes to Field, which
 * appends to the innermost frame's payload; "end" closes a frame into its parent or, at the top,
 * into the BigFileWriter. The first failing line stops the parse, and its line number goes into
 * the error.
 */
#include "BigFileText.h"
#include "BigFileWriter.h"
#include "ResourceTableWriter.h"
#include "SmallResourceWriters.h"
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

// A token's text after escapes are resolved; quoted tells a number or "-" written in quotes apart
// from a bare one, and ParseInt and ParseFloat reject quoted tokens.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits at spaces, tabs and CRs; '#' starts a comment only where a token would start, so a bare
// word may hold '#'. A closing quote ends a token even when text follows, so "ab"cd gives two
// tokens. Returns false with error on an unterminated string, a trailing backslash or a bad
// escape.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "a string without its closing quote";
                    return false;
                }
                c = line[i++];
                if (c == '"') break;
                if (c != '\\') {
                    t.text += c;
                    continue;
                }
                if (i >= line.size()) {
                    error = "a string ends with '\\'";
                    return false;
                }
                c = line[i++];
                switch (c) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'r': t.text += '\r'; break;
                case '0': t.text += '\0'; break;
                case '"': case '\\': t.text += c; break;
                // \x takes exactly the next two characters as hex, so \x41 appends the byte 0x41,
                // and \x4 at the line end fails.
                case 'x': {
                    if (i + 2 > line.size()) {
                        error = "\\x wants two hex digits";
                        return false;
                    }
                    std::string hex = line.substr(i, 2);
                    char* end;
                    long v = strtol(hex.c_str(), &end, 16);
                    if (*end) {
                        error = "\\x wants two hex digits";
                        return false;
                    }
                    t.text += char(v);
                    i += 2;
                    break;
                }
                default:
                    error = std::string("unknown escape \\") + c;
                    return false;
                }
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        tokens.push_back(t);
    }
    return true;
}

// Base 0 accepts decimal, 0x hex and leading-0 octal, so "0x10" and "020" both give 16; errno
// catches values past long long, and v is set even when the range check then fails.
bool ParseInt(const Token& t, int64_t lo, int64_t hi, int64_t& v)
{
    if (t.quoted || t.text.empty()) return false;
    errno = 0;
    char* end;
    long long x = strtoll(t.text.c_str(), &end, 0);
    if (*end || errno) return false;
    v = x;
    return v >= lo && v <= hi;
}

bool ParseFloat(const Token& t, float& v)
{
    if (t.quoted || t.text.empty()) return false;
    char* end;
    v = strtof(t.text.c_str(), &end);
    return !*end;
}

// One open record or nested object.
struct Frame {
    PayloadWriter payload;
    std::string className, objectName;
};

class Parser {
public:
    bool Run(const std::string& text, BigFileTextResult& out, std::string& error)
    {
        // The condition start <= size makes the text after the last LF a line too, so an empty
        // text is one empty line.
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            ++m_Line;
            std::string why;
            std::vector<Token> tokens;
            // Empty or comment-only lines tokenize to nothing and skip Statement, which needs at
            // least one token.
            if (!Tokenize(text.substr(start, nl - start), tokens, why) || (!tokens.empty() && !Statement(tokens, why))) {
                error = "line " + std::to_string(m_Line) + ": " + why;
                return false;
            }
            start = nl + 1;
        }
        if (!m_Frames.empty()) {
            error = "line " + std::to_string(m_Line) + ": \"" + m_Frames.back().className + " " +
                    m_Frames.back().objectName + "\" has no \"end\"";
            return false;
        }
        // Creating the writer here gives an empty description a 2,048-byte file with the chosen
        // header and block size, rather than nothing.
        Writer();
        out.bytes = m_Writer->Bytes();
        out.records = m_Writer->GetNbRecords();
        out.blocks = m_Writer->GetNbBlocks();
        return true;
    }

private:
    BigFileWriter& Writer()
    {
        if (!m_Writer) {
            m_Writer = std::make_unique<BigFileWriter>(m_BlockSize);
            m_Writer->SetHeaderText(m_Header);
        }
        return *m_Writer;
    }

    bool Want(const std::vector<Token>& t, size_t n, const char* form, std::string& why)
    {
        if (t.size() == n) return true;
        why = std::string("\"") + t[0].text + "\" takes the form: " + form;
        return false;
    }

    bool AddRecord(const std::string& cls, const std::string& name, const PayloadWriter& w, std::string& why)
    {
        if (!Writer().Add(cls, name, w)) {
            why = m_Writer->Error();
            return false;
        }
        return true;
    }

    bool Statement(const std::vector<Token>& t, std::string& why)
    {
        const std::string& word = t[0].text;
        // Inside a record every line is a field, so top-level words such as block or blocksize
        // there are unknown fields.
        if (!m_Frames.empty()) return Field(t, why);
        if (word == "blocksize") {
            int64_t v;
            if (!Want(t, 2, "blocksize N", why)) return false;
            if (m_Writer) {
                why = "blocksize comes before the first record";
                return false;
            }
            // 0xFFFFF800 is the largest 32-bit multiple of 2,048; 0 passes, which leaves a writer
            // that takes no record, so any later record fails in AddRecord.
            if (!ParseInt(t[1], 0, 0xFFFFF800, v) || !BigFileWriter::IsValidBlockSize(uint32_t(v))) {
                why = "the block size is a multiple of 2,048";
                return false;
            }
            m_BlockSize = uint32_t(v);
            return true;
        }
        if (word == "header") {
            if (!Want(t, 2, "header TEXT", why)) return false;
            if (m_Writer) {
                why = "header comes before the first record";
                return false;
            }
            m_Header = t[1].text;
            return true;
        }
        if (word == "block") {
            if (!Want(t, 1, "block", why)) return false;
            // Only clears the writer's open-block flag, so consecutive block lines create no empty
            // blocks; it also creates the writer, after which blocksize and header fail.
            Writer().EndBlock();
            return true;
        }
        // Each writes a whole payload from NAME and TEXT; NAME also becomes the record's object
        // name.
        if (word == "userdefine" || word == "txt" || word == "xml") {
            if (!Want(t, 3, "KIND NAME TEXT", why)) return false;
            PayloadWriter w;
            if (word == "userdefine") WriteUserDefine(w, t[1].text, t[2].text);
            else if (word == "txt") WriteTxt(w, t[1].text, t[2].text);
            else WriteXml(w, t[1].text, t[2].text);
            const char* cls = word == "userdefine" ? "UserDefine" : word == "txt" ? "Txt" : "Xml";
            return AddRecord(cls, t[1].text, w, why);
        }
        if (word == "engineparameters") {
            // Eighteen tokens: the word, NAME, SET and 15 values. A bare - as the fourth token
            // stores ENGINE_PARAM_NOT_SET in values[0], while a quoted "-" fails as not a number.
            if (!Want(t, 18, "engineparameters NAME SET v1 ... v15", why)) return false;
            std::array<float, 15> values;
            for (size_t i = 0; i < 15; ++i) {
                const Token& v = t[3 + i];
                if (!v.quoted && v.text == "-") values[i] = ENGINE_PARAM_NOT_SET;
                else if (!ParseFloat(v, values[i])) {
                    why = "value " + std::to_string(i + 1) + " is not a number";
                    return false;
                }
            }
            PayloadWriter w;
            WriteEngineParameters(w, t[1].text, t[2].text, values);
            return AddRecord("EngineParameters", t[1].text, w, why);
        }
        if (word == "record") {
            if (!Want(t, 3, "record CLASS NAME", why)) return false;
            // Only pushes a frame; nothing reaches the writer until the matching end.
            Open(t[1].text, t[2].text);
            return true;
        }
        why = "unknown statement \"" + word + "\"";
        return false;
    }

    void Open(const std::string& cls, const std::string& name)
    {
        m_Frames.push_back({});
        m_Frames.back().className = cls;
        m_Frames.back().objectName = name;
        m_Frames.back().payload.Name(name);    // every Load chain opens with the name id
    }

    bool Field(const std::vector<Token>& t, std::string& why)
    {
        PayloadWriter& w = m_Frames.back().payload;
        const std::string& word = t[0].text;
        // bytes selects U8, U16 or U32; signed values are cast to that unsigned width, so s16 -1
        // writes 0xFFFF and s8 -128 writes 0x80.
        struct IntField { const char* word; int64_t lo, hi; int bytes; };
        static const IntField ints[] = {
            {"u8", 0, 0xFF, 1}, {"s8", -128, 127, 1}, {"u16", 0, 0xFFFF, 2}, {"s16", -32768, 32767, 2},
            {"u32", 0, 0xFFFFFFFFll, 4}, {"s32", -2147483648ll, 2147483647ll, 4},
        };
        for (const IntField& f : ints) {
            if (word != f.word) continue;
            int64_t v;
            if (!Want(t, 2, "TYPE N", why)) return false;
            if (!ParseInt(t[1], f.lo, f.hi, v)) {
                why = "\"" + t[1].text + "\" is no " + word;
                return false;
            }
            if (f.bytes == 1) w.U8(uint8_t(v));
            else if (f.bytes == 2) w.U16(uint16_t(v));
            else w.U32(uint32_t(v));
            return true;
        }
        if (word == "f32") {
            float v;
            if (!Want(t, 2, "f32 X", why)) return false;
            if (!ParseFloat(t[1], v)) {
                why = "\"" + t[1].text + "\" is no number";
                return false;
            }
            w.F32(v);
            return true;
        }
        // name and link both write a name id through Name; only text writes raw bytes.
        if (word == "name" || word == "link" || word == "text") {
            if (!Want(t, 2, "KIND TEXT", why)) return false;
            if (word == "text") w.Text(t[1].text);
            else w.Name(t[1].text);
            return true;
        }
        if (word == "fixed") {
            int64_t n;
            if (!Want(t, 3, "fixed N TEXT", why)) return false;
            if (!ParseInt(t[1], 0, 1 << 20, n)) {
                why = "fixed wants a size";
                return false;
            }
            w.FixedText(t[2].text, size_t(n));
            return true;
        }
        if (word == "table") {
            // An odd token count means the word plus whole KEY NAME pairs; a bare table passes and
            // writes an empty table.
            if (t.size() % 2 != 1) {
                why = "table takes KEY NAME pairs";
                return false;
            }
            std::vector<std::pair<int32_t, std::string>> entries;
            for (size_t i = 1; i < t.size(); i += 2) {
                int64_t key;
                if (!ParseInt(t[i], -2147483648ll, 0xFFFFFFFFll, key)) {
                    why = "\"" + t[i].text + "\" is no key";
                    return false;
                }
                // Keys from -2^31 to 0xFFFFFFFF are kept as their 32-bit pattern, so 0xFFFFFFFF
                // and -1 store the same key.
                entries.emplace_back(int32_t(uint32_t(key)), t[i + 1].text);
            }
            WriteResourceTable(w, entries);
            return true;
        }
        if (word == "noobject") {
            if (!Want(t, 1, "noobject", why)) return false;
            w.NoObject();
            return true;
        }
        if (word == "object") {
            if (!Want(t, 3, "object CLASS NAME", why)) return false;
            Open(t[1].text, t[2].text);
            return true;
        }
        if (word == "end") {
            if (!Want(t, 1, "end", why)) return false;
            // Moved out before pop_back, which destroys the frame; its payload then goes into the
            // parent through Object or, at top level, becomes a record under the frame's class and
            // name.
            Frame done = std::move(m_Frames.back());
            m_Frames.pop_back();
            if (!m_Frames.empty()) {
                m_Frames.back().payload.Object(done.className, done.objectName, done.payload);
                return true;
            }
            return AddRecord(done.className, done.objectName, done.payload, why);
        }
        why = "unknown field \"" + word + "\"";
        return false;
    }

    uint32_t            m_BlockSize = 0x10000;
    std::string         m_Header = BigFileWriter::HEADER_TEXT;
    std::unique_ptr<BigFileWriter> m_Writer;
    std::vector<Frame>  m_Frames;
    size_t              m_Line = 0;
};

} // namespace

// A fresh Parser for each call, so settings and open frames never carry over between descriptions.
bool BuildBigFileFromText(const std::string& text, BigFileTextResult& out, std::string& error)
{
    Parser p;
    return p.Run(text, out, error);
}
