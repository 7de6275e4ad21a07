// One function per command of the kmdta program; each lives in a file of its own.
#pragma once

namespace kmdta::app {

// Every command takes the arguments that follow its name (argv[0] is the command name)
// and returns the process exit status: 0 done, 1 the called method gave its empty/false
// result, 2 usage error.
int Demo(int argc, char** argv);
int Sepa(int argc, char** argv);
int RecoverSepa(int argc, char** argv);
int SaveEntries(int argc, char** argv);
int Dtaus(int argc, char** argv);
int RecoverDtaus(int argc, char** argv);
int Settings(int argc, char** argv);
int Collect(int argc, char** argv);
int Db(int argc, char** argv);
int BankData(int argc, char** argv);
int Gui(int argc, char** argv);

}  // namespace kmdta::app
