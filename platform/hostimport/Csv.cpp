/*
 * Splits decoded text into records of fields, honouring double quotes around fields that hold
 * separators, quotes or line breaks, and picks a file's separator from its first line. ParseCsv
 * walks the text once with a single index. It builds one field at a time and closes a record at a
 * line break or at the end of the text. Line counts follow physical lines, so a record that spans
 * quoted breaks still reports the line it began on.
 */
#include "hostimport/Csv.h"

#include <stdexcept>

namespace hostimport {

std::vector<CsvRecord> ParseCsv(std::string_view text, char separator) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
    std::vector<CsvRecord> out;
    // Counts physical lines, including breaks inside quotes, so each record's line is the one
    // where it starts.
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        CsvRecord rec;
        rec.line = line;
        std::string field;
        bool done = false;
        while (!done) {
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size())
                        throw std::runtime_error(
                            "Zeile " + std::to_string(rec.line) +
                            ": ein Feld in Anführungszeichen wird nicht geschlossen");
                    if (text[i] == '"') {
                        // A doubled quote inside quotes stands for one literal quote, so "b""c"
                        // gives b"c.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                // Only a separator, a line break or the end may follow a closing quote, so "ab"x
                // fails here.
                if (i < text.size() && text[i] != separator && text[i] != '\n' && text[i] != '\r')
                    throw std::runtime_error("Zeile " + std::to_string(line) +
                                             ": Text nach schließenden Anführungszeichen");
            } else {
                while (i < text.size() && text[i] != separator && text[i] != '\n' &&
                       text[i] != '\r')
                    field += text[i++];
            }
            rec.fields.push_back(std::move(field));
            field.clear();
            // After a separator the inner loop reads another field, so "a," ends with an empty
            // second field.
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            // Treats \r\n, a lone \r or a lone \n as one record end.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            done = true;
        }
        // An empty line gives one empty field and is dropped, and so is a line holding only "".
        const bool blank = rec.fields.size() == 1 && rec.fields[0].empty();
        if (!blank) out.push_back(std::move(rec));
    }
    return out;
}

char DetectSeparator(std::string_view text) {
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (char c : text) {
        // Each quote flips the state, so a doubled quote leaves it unchanged.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n') break;
        semicolons += c == ';';
        commas += c == ',';
    }
    // A tie, as in "a;b,c" with one of each, falls back to a comma.
    return semicolons > commas ? ';' : ',';
}
}  // namespace hostimport
