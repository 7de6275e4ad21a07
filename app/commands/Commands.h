// The commands of the kmdta program, one file each; main.cpp lists them in the order
// `kmdta --help` shows them.
#pragma once

#include <memory>

#include "Command.h"

namespace kmdta::app {

std::unique_ptr<Command> GuiCommand();
std::unique_ptr<Command> DemoCommand();
std::unique_ptr<Command> SepaCommand();
std::unique_ptr<Command> RecoverSepaCommand();
std::unique_ptr<Command> PrenotifyCommand();
std::unique_ptr<Command> SaveEntriesCommand();
std::unique_ptr<Command> DtausCommand();
std::unique_ptr<Command> RecoverDtausCommand();
std::unique_ptr<Command> SettingsCommand();
std::unique_ptr<Command> CollectCommand();
std::unique_ptr<Command> ReturnsCommand();
std::unique_ptr<Command> BankDataCommand();
// "kmdta db ...": the host's own administration, one subcommand per file in commands/db/.
CommandGroup DbCommands();

}  // namespace kmdta::app
