#include "core/ini_text.h"

#include <algorithm>
#include <initializer_list>

namespace varnek {
namespace {

enum class LineKind { Other, Comment, Header, Entry };

// One line of the text, as offsets into it.
struct Line {
    std::size_t contentEnd = 0; // past its last byte before the line end
    std::size_t end = 0;        // past its line end
    LineKind kind = LineKind::Other;
    std::string_view name;      // a header's section name or an entry's key
    std::size_t valueStart = 0; // an entry's value, as it is read
    std::size_t valueEnd = 0;

    bool hasEnd() const { return end > contentEnd; }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view text, std::size_t at, std::size_t end) {
    while (at < end && isBlank(text[at]))
        ++at;
    return at;
}

std::size_t trimBlanksBefore(std::string_view text, std::size_t start, std::size_t end) {
    while (end > start && isBlank(text[end - 1]))
        --end;
    return end;
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerCase(a[i]) != lowerCase(b[i]))
            return false;
    }
    return true;
}

// Where c first appears in text[from, end), or end; the search stays in the
// line, so that reading a file is linear in its size.
std::size_t findIn(std::string_view text, char c, std::size_t from, std::size_t end) {
    const std::size_t found = text.substr(0, end).find(c, from);
    return found == std::string_view::npos ? end : found;
}

void splitLineAt(std::string_view text, std::size_t start, Line& line) {
    line.contentEnd = std::min(text.find_first_of("\r\n", start), text.size());
    line.end = line.contentEnd;
    if (line.end < text.size())
        line.end += text.compare(line.end, 2, "\r\n") == 0 ? 2 : 1;
}

void parseHeader(std::string_view text, std::size_t open, Line& line) {
    const std::size_t close = findIn(text, ']', open, line.contentEnd);
    if (close == line.contentEnd)
        return;
    const std::size_t nameStart = skipBlanks(text, open + 1, close);
    line.kind = LineKind::Header;
    line.name = text.substr(nameStart, trimBlanksBefore(text, nameStart, close) - nameStart);
}

void parseEntry(std::string_view text, std::size_t keyStart, Line& line) {
    const std::size_t equals = findIn(text, '=', keyStart, line.contentEnd);
    if (equals == line.contentEnd || equals == keyStart)
        return;
    line.kind = LineKind::Entry;
    line.name = text.substr(keyStart, trimBlanksBefore(text, keyStart, equals) - keyStart);
    line.valueStart = skipBlanks(text, equals + 1, line.contentEnd);
    const std::size_t nul = findIn(text, '\0', line.valueStart, line.contentEnd);
    line.valueEnd = trimBlanksBefore(text, line.valueStart, nul);
}

Line lineAt(std::string_view text, std::size_t start) {
    Line line;
    splitLineAt(text, start, line);
    const std::size_t first = skipBlanks(text, start, line.contentEnd);
    if (first == line.contentEnd)
        return line;
    if (text[first] == ';' || text[first] == '#')
        line.kind = LineKind::Comment;
    else if (text[first] == '[')
        parseHeader(text, first, line);
    else
        parseEntry(text, first, line);
    return line;
}

std::string_view firstLineEnd(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return "\n";
    return text.compare(end, 2, "\r\n") == 0 ? text.substr(end, 2) : text.substr(end, 1);
}

// Puts lines into the text after the line `after`, or at the very start
// where there is none, each ended as the new lines of setIniValue are.
void insertLines(std::string& text, const Line* after,
                 std::initializer_list<std::string_view> lines) {
    const std::string lineEnd(
        after && after->hasEnd()
            ? std::string_view(text).substr(after->contentEnd, after->end - after->contentEnd)
            : firstLineEnd(text));
    std::string inserted;
    if (after && !after->hasEnd())
        inserted += lineEnd;
    for (std::string_view line : lines) {
        inserted += line;
        inserted += lineEnd;
    }
    text.insert(after ? after->end : 0, inserted);
}

} // namespace

std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    std::string_view current;
    for (std::size_t at = 0; at < text.size();) {
        const Line line = lineAt(text, at);
        at = line.end;
        if (line.kind == LineKind::Header)
            current = line.name;
        else if (line.kind == LineKind::Entry && sameName(current, section) &&
                 sameName(line.name, key))
            return std::string(text.substr(line.valueStart, line.valueEnd - line.valueStart));
    }
    return std::nullopt;
}

void setIniValue(std::string& text, std::string_view section, std::string_view key,
                 std::string_view value) {
    const std::string_view view(text);
    std::string_view current;
    // A new key goes into the section's first block, the lines from its
    // first header to the next header, after its last entry. The section ""
    // is the block that begins the text.
    bool sectionFound = section.empty();
    bool inFirstBlock = section.empty();
    std::optional<Line> blockEnd;
    std::optional<Line> lastLine;
    for (std::size_t at = 0; at < view.size();) {
        const Line line = lineAt(view, at);
        at = line.end;
        lastLine = line;
        if (line.kind == LineKind::Header) {
            current = line.name;
            inFirstBlock = !sectionFound && sameName(current, section);
            if (inFirstBlock) {
                sectionFound = true;
                blockEnd = line;
            }
        } else if (line.kind == LineKind::Entry && sameName(current, section)) {
            if (sameName(line.name, key)) {
                text.replace(line.valueStart, line.valueEnd - line.valueStart, value);
                return;
            }
            if (inFirstBlock)
                blockEnd = line;
        }
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (sectionFound)
        insertLines(text, blockEnd ? &*blockEnd : nullptr, {entry});
    else
        insertLines(text, lastLine ? &*lastLine : nullptr,
                    {"[" + std::string(section) + "]", entry});
}

} // namespace varnek
