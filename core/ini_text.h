#ifndef VARNEK_CORE_INI_TEXT_H
#define VARNEK_CORE_INI_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace varnek {

// The text of a profile (INI) file, read and edited line by line, so that
// setting an entry changes that entry's value and nothing else of the file.
//
// A line ends at CR LF, LF or a lone CR. Past its leading blanks (spaces and
// tabs), a line is:
// - a comment when it begins with ';' or '#';
// - a section header when it begins with '[' and holds a ']': the name lies
//   between them, blanks around it are not part of it, and the rest of the
//   line means nothing;
// - an entry when it holds a '=' after at least one other character: the key
//   lies before the first '=', the value after it, both without the blanks
//   around them; a NUL ends the value;
// - anything else is kept as it is and means nothing.
// Entries above the first header belong to the section named "". Names match
// in any case of the letters A to Z. A section written twice is one section,
// and where a key is written twice the first one counts.

// The value of key in section, or nothing where the text has no such entry.
std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Sets key in section to value (which holds no line end). The entry that
// findIniValue reads gets the new value in place of the old one, the rest of
// its line as it was. Where the section has no such key, a line "key=value"
// goes after the section's last entry (after its first header when it has
// none); where the text has no such section, a header "[section]" and the
// entry go at the end. A new line ends as the line before it does, or where
// that one has no end, as the text's first line does, LF in a text of one
// line; a line that a new line follows gets an end where it had none.
void setIniValue(std::string& text, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace varnek

#endif
