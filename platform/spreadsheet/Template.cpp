/*
 * Reads the JSON template format into Sheet values. ParseTemplate checks the format tag, the
 * version and that at least one sheet exists, then ParseSheet reads each sheet's orientation, font
 * size, columns and rows, with ParseRow and CellValue reading rows and cells. Every problem,
 * including the JSON library's parse and type errors, becomes an AutomationError with
 * kTemplateError that names the template. LoadTemplate reads the whole file first and reports a
 * missing file as FileNotFound.
 */
#include "spreadsheet/Template.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/AutomationError.h"

namespace spreadsheet {
namespace {

using nlohmann::json;

constexpr const char* kSource = "Workbooks.Open";
constexpr const char* kFormat = "kmdta-sheet-template";

[[noreturn]] void Invalid(const std::string& name, const std::string& why) {
    throw host::AutomationError(kTemplateError, kSource,
                                "Die Vorlage " + name + " ist ungültig: " + why);
}

// Integers are tested before general numbers because an integer is a number too: 3 becomes a long
// long, 3.5 a double.
host::Variant CellValue(const json& j, const std::string& name) {
    if (j.is_null()) return {};
    if (j.is_string()) return host::Variant(j.get<std::string>());
    if (j.is_number_integer()) return host::Variant(j.get<long long>());
    if (j.is_number()) return host::Variant(j.get<double>());
    if (j.is_boolean()) return host::Variant(j.get<bool>());
    // An array or object as a cell ends up here.
    Invalid(name, "eine Zelle muss Text, Zahl oder null sein");
}

Align ParseAlign(const std::string& s, const std::string& name) {
    if (s == "left") return Align::Left;
    if (s == "right") return Align::Right;
    if (s == "center") return Align::Center;
    Invalid(name, "unbekannte Ausrichtung \"" + s + "\"");
}

// A row is null (an empty row), a plain array of cells, or an object with formats and an optional
// "cells" array. For example, {"bold": true} is a bold row without cells.
Row ParseRow(const json& j, const std::string& name) {
    Row row;
    const json* cells = &j;
    if (j.is_null()) return row;
    if (j.is_object()) {
        row.bold = j.value("bold", false);
        row.pointSize = j.value("size", 0.0);
        row.lineBelow = j.value("lineBelow", false);
        if (!j.contains("cells")) return row;
        cells = &j.at("cells");
    }
    // Anything else, such as a number or a string, is rejected.
    if (!cells->is_array()) Invalid(name, "eine Zeile muss eine Liste von Zellen sein");
    for (const auto& c : *cells) row.cells.push_back(CellValue(c, name));
    return row;
}

Sheet ParseSheet(const json& j, const std::string& name) {
    if (!j.is_object()) Invalid(name, "ein Blatt muss ein Objekt sein");
    Sheet s;
    // Missing keys take defaults: name "Tabelle1", portrait, 9 points.
    s.name = j.value("name", std::string("Tabelle1"));
    const std::string orientation = j.value("orientation", std::string("portrait"));
    if (orientation != "portrait" && orientation != "landscape")
        Invalid(name, "unbekannte Ausrichtung des Blatts \"" + orientation + "\"");
    s.landscape = orientation == "landscape";
    s.pointSize = j.value("size", 9.0);
    if (s.pointSize < 4 || s.pointSize > 72) Invalid(name, "Schriftgröße außerhalb 4 bis 72");
    for (const auto& c : j.value("columns", json::array())) {
        Column col;
        // value() on a column that is not an object throws a JSON type error, which ParseTemplate
        // turns into Invalid.
        col.widthMm = c.value("width", 25.0);
        if (col.widthMm <= 0 || col.widthMm > 1000) Invalid(name, "ungültige Spaltenbreite");
        col.align = ParseAlign(c.value("align", std::string("left")), name);
        s.columns.push_back(col);
    }
    for (const auto& r : j.value("rows", json::array())) s.rows.push_back(ParseRow(r, name));
    return s;
}

}  // namespace

std::vector<Sheet> ParseTemplate(const std::string& text, const std::string& name) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        Invalid(name, e.what());
    }
    // This second block catches JSON type errors that value() raises while sheets are read, such
    // as "size": "x". The AutomationError from Invalid is no json::exception and passes through
    // unchanged.
    try {
        if (!doc.is_object() || doc.value("format", std::string()) != kFormat)
            Invalid(name, std::string("\"format\" ist nicht \"") + kFormat + "\"");
        // A missing version reads as 0 and is refused like any number other than 1.
        if (doc.value("version", 0) != 1) Invalid(name, "nur Version 1 wird verstanden");
        std::vector<Sheet> sheets;
        for (const auto& s : doc.value("sheets", json::array()))
            sheets.push_back(ParseSheet(s, name));
        if (sheets.empty()) Invalid(name, "kein Blatt");
        return sheets;
    } catch (const json::exception& e) {
        Invalid(name, e.what());
    }
}

std::vector<Sheet> LoadTemplate(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened, missing or unreadable, is reported as not found.
    if (!in)
        throw host::AutomationError(host::err::FileNotFound, kSource,
                                    "Die Vorlage " + file + " wurde nicht gefunden.");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTemplate(text.str(), file);
}

}  // namespace spreadsheet
