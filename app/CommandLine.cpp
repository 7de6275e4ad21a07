#include "CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>

#include "UsageErrors.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

using Summaries = std::map<const CLI::App*, std::string>;

// CLI11's words in German, with what they stand for.
constexpr std::pair<const char*, const char*> kLabels[] = {
    {"Usage", "Aufruf"},        {"OPTIONS", "OPTIONEN"},      {"SUBCOMMAND", "BEFEHL"},
    {"SUBCOMMANDS", "BEFEHLE"}, {"REQUIRED", "(Pflicht)"},    {"Positionals", "Argumente"},
    {"Needs", "braucht"},       {"Excludes", "schließt aus"}, {"Env", "Umgebung"},
};
// The words CLI11 puts into an option's line: value types and checks.
constexpr std::pair<const char*, const char*> kOptionWords[] = {
    {"TEXT", "TEXT"},
    {"UINT", "ZAHL"},
    {"INT", "ZAHL"},
    {"FLOAT", "ZAHL"},
    {"FILE", "DATEI"},
    {"DIR", "ORDNER"},
    {"value in ", "Wert aus "},
    {" OR ", " oder "},
    {"PATH(existing)", "PFAD(vorhanden)"},
    {"[default: ", "[Vorgabe: "},
};
// Group names as the commands give them to CLI11.
constexpr std::pair<const char*, const char*> kGroups[] = {
    {"Options", "Optionen"}, {"Commands", "Befehle"}, {"Subcommands", "Unterbefehle"}};

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// CLI11's help in German, with each subcommand listed by its one-line summary.
class Formatter : public CLI::Formatter {
public:
    explicit Formatter(std::shared_ptr<const Summaries> summaries)
        : summaries_(std::move(summaries)) {
        for (const auto& [word, german] : kLabels) label(word, german);
    }

    std::string make_group(std::string group, bool is_positional,
                           std::vector<const CLI::Option*> opts) const override {
        for (const auto& [name, german] : kGroups)
            if (group == name) group = german;
        return CLI::Formatter::make_group(group, is_positional, std::move(opts));
    }

    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string text = CLI::Formatter::make_option_opts(opt);
        for (const auto& [word, german] : kOptionWords) text = Replaced(text, word, german);
        return text;
    }

    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
        std::string text = CLI::Formatter::make_subcommands(app, mode);
        for (const auto& [name, german] : kGroups)
            text = Replaced(text, "\n" + std::string(name) + ":\n",
                            "\n" + std::string(german) + ":\n");
        return text;
    }

    std::string make_subcommand(const CLI::App* sub) const override {
        std::string line = "  " + sub->get_name();
        line.resize(std::max<size_t>(line.size() + 1, 17), ' ');
        const auto summary = summaries_->find(sub);
        return line + (summary == summaries_->end() ? "" : summary->second) + "\n";
    }

private:
    std::shared_ptr<const Summaries> summaries_;
};

// "kmdta help" and "kmdta db help" show the help as --help does.
void AddHelpWord(CLI::App& app) {
    app.add_subcommand("help", "")
        ->group("")
        ->silent()
        ->prefix_command()
        ->parse_complete_callback([] { throw CLI::CallForHelp(); });
}

// The subcommand the parsed arguments ended in (the program when they named none).
const CLI::App* Chosen(const CLI::App& program) {
    const CLI::App* app = &program;
    while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
    return app;
}

bool IsCommand(const CLI::App& program, const std::string& word) {
    return !program.get_subcommands([&](const CLI::App* s) { return s->check_name(word); }).empty();
}

}  // namespace

CommandLine::CommandLine(const std::string& version, const std::string& footer)
    : program_("", "kmdta"), summaries_(std::make_shared<Summaries>()) {
    auto formatter = std::make_shared<Formatter>(summaries_);
    program_.formatter(formatter);
    // Set before the commands are added: they take the help flag's text from the program.
    program_.set_help_flag("-h,--help", "diese Hilfe zeigen und beenden");
    program_.set_version_flag("--version", "kmdta " + version, "die Version zeigen und beenden");
    program_.require_subcommand(1);
    // A wrong call is told in German, with the help of the command it went wrong in.
    program_.failure_message([](const CLI::App* program, const CLI::Error& error) {
        return UsageFailure(error, CommandPath(*Chosen(*program)));
    });
    AddHelpWord(program_);
    program_.footer(footer);
}

void CommandLine::Add(std::unique_ptr<Command> command) { Add(program_, std::move(command)); }

void CommandLine::Add(CommandGroup group) {
    CLI::App* app = program_.add_subcommand(group.name, group.description);
    (*summaries_)[app] = group.summary;
    app->group("Commands")->footer(group.footer)->require_subcommand(1);
    app->formatter(std::make_shared<Formatter>(summaries_));
    AddHelpWord(*app);
    for (auto& command : group.commands) Add(*app, std::move(command));
}

void CommandLine::Add(CLI::App& parent, std::unique_ptr<Command> command) {
    CLI::App& app = command->Register(parent);
    app.footer("");
    app.group(&parent == &program_ ? "Commands" : "Subcommands");
    (*summaries_)[&app] = command->Summary();
    commands_[&app] = std::move(command);
}

int CommandLine::Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // "kmdta DB" opens the window, as "kmdta gui DB" does.
    std::error_code ec;
    if (!args.empty() && !args[0].starts_with('-') && !IsCommand(program_, args[0]) &&
        std::filesystem::is_regular_file(args[0], ec))
        args.insert(args.begin(), "gui");
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
        program_.parse(args);
    } catch (const CLI::ParseError& e) {
        return ParseFailed(e);
    }
    const int status = commands_.at(Chosen(program_))->Run();
    ui::ShutdownQtApplication();
    return status;
}

int CommandLine::ParseFailed(const CLI::ParseError& error) const {
    const CLI::App* chosen = Chosen(program_);
    if (error.get_exit_code() == 0 || commands_.contains(chosen)) {
        program_.exit(error);  // the help, the version, or what is wrong and where to look
        return error.get_exit_code() == 0 ? 0 : 2;
    }
    // No command, or one the program or the group does not have.
    const auto rest = chosen->remaining();
    if (!rest.empty())
        std::cerr << (chosen == &program_
                          ? "kmdta: unbekannter Befehl '"
                          : "kmdta " + chosen->get_name() + ": unbekannter Unterbefehl '")
                  << rest.front() << "'\n\n";
    std::cerr << (chosen == &program_ ? chosen->help() : chosen->help(program_.get_name()));
    return 2;
}

}  // namespace kmdta::app
