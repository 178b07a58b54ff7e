// Big files from a text description: `datakit bigfile` and the ".bft" files of the
// sample data. One statement a line; '#' starts a comment.
//
//   blocksize 8192                  before the first record; default 65536; 0: no blocks
//   header "Bigfile Data v1.75 "    another header text (files that must not load)
//   block                           the next record starts a new block
//   userdefine NAME "[A;B]"         the small resources, whole payloads
//   txt NAME "contents"
//   xml NAME "<root/>"
//   engineparameters NAME SET v1 ... v15      '-' for a value not set
//   record CLASS NAME               any record: its name id, then its fields, then "end"
//     u8 | u16 | u32 | s8 | s16 | s32 N       integers, decimal or 0x hex
//     f32 X
//     name TEXT | link TEXT                   name ids ("" gives 0, a null link)
//     text "..."                              raw bytes, no terminator
//     fixed N "..."                           zero-padded or cut to N bytes
//     table KEY NAME [KEY NAME ...]           a key-to-resource table
//     object CLASS NAME                       a nested object: its fields, then "end"
//     noobject                                class id 0: no nested object
//   end
// Strings are "..." with \" \\ \n \t \xNN escapes, or bare words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BigFileTextResult {
    std::vector<uint8_t> bytes;     // the whole file
    size_t          records = 0;
    size_t          blocks = 0;
};

// False with error ("line N: ...") when the description is not valid.
bool BuildBigFileFromText(const std::string& text, BigFileTextResult& out, std::string& error);
