#pragma once

#include <string>

// The table check's answers kept between the program's runs, in the cache folder
// (Host_UserCacheFolder, the file "table-checks.txt"): the answer of a whole load of a table for the
// inputs it was run on (TableCheck.cpp makes the key: the program, the data folder, the table, the
// digest of its package's bytes, its enum file and the game's own archives), so that a start takes
// the answer for an unchanged package without loading it again. It is a cache: a file that does not
// read is made again, one that cannot be written is left as it is (every start then loads the
// packages again), and nothing else is written there.

// The SHA-256 of a file's bytes as 64 hexadecimal digits; empty when it does not read. Remembered
// by the file's identity on disk (TableCheck_FileStamp), here and in the file, so that an unchanged
// file is not read again.
std::string TableCheckCache_FileDigest(const char* path);
// The SHA-256 of text, as 64 hexadecimal digits.
std::string TableCheckCache_TextDigest(const std::string& text);

// The answer kept for a key: true, with whether the table is offered and the reason when it is not.
bool TableCheckCache_Find(const std::string& key, bool* offered, std::string* reason);
// Keeps an answer (the file is written at once).
void TableCheckCache_Keep(const std::string& key, bool offered, const std::string& reason);

// The file, as a native path; empty when there is no cache folder.
std::string TableCheckCache_Path();
// Forgets what was read of the file (the next use reads it again).
void TableCheckCache_Reread();
// Forgets every answer and digest, the file's as well.
void TableCheckCache_Clear();
