// Text helpers shared by the whole engine: replacing, counting, matching, comparing keys loosely,
// line numbers, whole-stream and bounded whole-file reading, trimming and case conversion, on
// standard strings.
// OrvelString is the engine's string type; it holds nothing beyond a standard string.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/OrvelToString.h"

class OrvelString : public std::string {
 public:
  using std::string::string;
  OrvelString() = default;
  OrvelString(const std::string& s) : std::string(s) {}
  OrvelString(std::string&& s) : std::string(std::move(s)) {}
};

// Appends one character; returns the text.
std::string& appendChar(std::string& text, char c);
// Replaces every occurrence of what by with, never searching the inserted text again; an empty
// search text changes nothing. Returns the text.
std::string& replaceAll(std::string& text, const std::string& what, const std::string& with);
// Occurrences of what in text, overlapping ones included (0 for an empty what).
int countOccurrences(const std::string& text, const std::string& what);
// Whether pattern occurs in text starting exactly at pos; an empty pattern matches anywhere.
bool matchesAt(const std::string& text, const std::string& pattern, int pos);
// Equality ignoring letter case and the blanks space, tab and newline (a carriage return counts).
bool equalsIgnoringCaseAndSpace(const std::string& a, const std::string& b);
// The line (from 1) of index pos; a newline belongs to the line it begins. Out of range: message, 0.
int getLineNumber(const std::string& text, int pos);
// Reads the whole seekable stream into out; false with "Bad stream" when the stream is not good.
bool readWholeStream(std::string& out, std::istream& in);
// How readWholeFile ended. Missing: there is no file at path (and nothing else is meant by it:
// a reader may take it for a file not made yet). CannotOpen: something is there that could not be
// opened (no permission, a socket, a loop of links, no descriptor left, an I/O error); errno
// still holds why when the call returns. NotAFile: a FIFO, a device, a folder or anything else
// that is no regular file. NoMemory: the file is within the limit but this process cannot hold
// it. ReadError: the file opened but a read of it failed.
enum class FileReadResult { Read, Missing, CannotOpen, NotAFile, TooLarge, NoMemory, ReadError };
// Opens path for reading without ever waiting on it: a FIFO with no writer or a device opens at
// once and is then refused, as is a file larger than limit. Answers the descriptor of a regular
// file (the caller closes it) with its size, or -1 with the reason.
int openRegularFile(const std::string& path, uint64_t limit, uint64_t& size, FileReadResult& reason);
// Makes path a new, empty file for writing, for a writer whose own temporary name path is:
// whatever stands there (a file, a link, a FIFO, an empty folder) is removed first, and the file
// is made exclusively, so the write never goes through a link to another file nor waits on a
// FIFO. Answers the descriptor (the caller closes it), or -1 with errno set: ENOTEMPTY or another
// reason when what stands there could not be removed, EEXIST when something took the name again.
int createFileAnew(const std::string& path);
// The same question for a reader that opens the file by name itself: Read when path is a regular
// file of at most limit bytes, else the reason.
FileReadResult checkRegularFile(const std::string& path, uint64_t limit);
// Reads the whole regular file at path into out when it holds at most limit bytes. A larger file
// (a sparse or runaway file, never one the system writes) is refused before anything is allocated
// for it, and so is one that grows past the limit while it is read, or one the process cannot
// allocate room for. out is empty unless the answer is Read. Prints nothing: the caller reports in
// the terms of the file it wanted.
FileReadResult readWholeFile(const std::string& path, std::string& out, uint64_t limit);
FileReadResult readWholeFile(const std::string& path, std::vector<unsigned char>& out, uint64_t limit);
// What went wrong, in words that follow a file's name ("is not a regular file"); the limit is
// the one the read was given, openError the errno of a CannotOpen (0 when not known).
std::string fileReadProblem(FileReadResult result, uint64_t limit, int openError = 0);
// Reads up to the delimiter (consumed, not stored) and appends it to out; false if the stream is not good.
bool readLine(std::string& out, std::istream& in, char delimiter = '\n');
// Removes every space, tab, newline and carriage return. Returns the text.
std::string& removeWhitespace(std::string& text);
// Removes leading and trailing spaces, tabs and newlines (carriage returns stay). Returns the text.
std::string& stripSpaces(std::string& text);
// "hello big World" becomes "helloBigWorld": blanks dropped, a space starts an upper-cased word.
std::string& toCamelCase(std::string& text);
// As toCamelCase, then the first character upper-cased: "HelloBigWorld".
std::string& toUpperCamelCase(std::string& text);
// The text between the first open at or after from and the next close (searched from one past the
// end of open); empty when either is missing.
std::string textBetween(const std::string& text, const std::string& open, const std::string& close,
                        int from = 0);
