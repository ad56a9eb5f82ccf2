// hamsim: heat, air and moisture simulation of a building.
//
// With no arguments it runs the case described by "t.dat" in the working
// directory, exactly as it always has. Subcommands:
//   hamsim run [CASE] [--output DIR] [--quiet | --progress]
//              [--console utf8|sjis] [--no-report] [--large-output]
//              [--solver structured|dense|long-double]
//   hamsim check [CASE]
//   hamsim report [CASE] [--output DIR]
//   hamsim convert CASE OUT [--force]
//   hamsim help | --help | --version
// CASE is a folder holding t.dat or a building file (NAME.toml).

#include <CLI/CLI.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include <signal.h>
#include <unistd.h>

#include "convert/case_convert.h"
#include "run/program.h"

namespace {

// The version text is joined from literals at compile time; when HAMSIM_REVISION is defined it
// follows in parentheses.
const char* const kVersion = "hamsim " HAMSIM_VERSION
#ifdef HAMSIM_REVISION
                             " (" HAMSIM_REVISION ")"
#endif
    ;

// The signal that asks the run to stop: the time loop looks at it once a
// simulated hour, ends there and keeps what it wrote as NAME.partial. A
// second signal ends the program at once.
volatile std::sig_atomic_t stopSignal = 0;

// The first signal only records its number for the time loop to see; a second one, of either kind,
// leaves at once through _exit with 128 plus its number, so a second SIGINT (2) gives status 130.
extern "C" void AskToStop(int signal) {
  if (stopSignal != 0) _exit(128 + signal);
  stopSignal = signal;
}

// Installed before any branch, so the run without arguments stops the same way. The empty mask and
// zero flags leave other signals unblocked while the handler runs.
void StopOnSignals() {
  struct sigaction action {};
  action.sa_handler = AskToStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Works in the case folder, as a run without arguments works in its own.
bool EnterCase(const std::string& folder) {
  // Uses the overload that reports through an error code rather than throwing; callers turn a
  // false result into exit status 1.
  std::error_code error;
  std::filesystem::current_path(folder, error);
  if (!error) return true;
  std::cerr << "hamsim: " << folder << ": cannot work in this folder ("
            << error.message() << ")\n";
  return false;
}

// A building file rather than a case folder.
bool IsBuildingFile(const std::string& path) {
  // A name ending in .toml counts even when it does not exist; any other existing path that is not
  // a directory counts too. A missing folder is not a building file, and EnterCase then reports
  // it.
  const std::filesystem::path p(path);
  return p.extension() == ".toml" ||
         (!std::filesystem::is_directory(p) && std::filesystem::exists(p));
}

}  // namespace

int main(int argc, char** argv) {
  StopOnSignals();
  // With no arguments the parser is skipped entirely and default options run, with only the stop
  // signal added.
  if (argc == 1) {
    hamsim::RunOptions plain;
    plain.progress.stopSignal = &stopSignal;
    return hamsim::RunProgram(std::cout, std::cerr, plain);
  }

  CLI::App app{"hamsim: heat, air and moisture simulation of a building.\n"
               "With no arguments, runs the case in this folder (t.dat).",
               "hamsim"};
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  // At most one subcommand, or none; with fallthrough off, options the subcommand does not know
  // are not handed up to the top level.
  app.require_subcommand(0, 1);
  app.fallthrough(false);

  // folder and output are shared by run, check and report; only one subcommand can be parsed, so
  // they never collide. "." means the working folder.
  std::string folder = ".";
  bool quiet = false, progress = false, noReport = false, largeOutput = false;
  std::string console = "utf8";
  CLI::App* run = app.add_subcommand(
      "run", "Run the case in CASE (a folder holding t.dat; default: this folder)");
  run->add_option("CASE", folder,
                  "Folder holding t.dat, or a building file (NAME.toml)");
  std::string output;
  run->add_option("--output", output,
                  "Folder for the results of a building file (default: a "
                  "folder named after the file, beside it)");
  // The flag is kept so that --progress can exclude it: giving both is a parse error and exits
  // with 2.
  auto* quietFlag =
      run->add_flag("--quiet", quiet, "No progress lines and no closing line");
  run->add_flag("--progress", progress,
                "One self-updating progress line on standard error instead of "
                "the daily lines (on a terminal)")
      ->excludes(quietFlag);
  run->add_option("--console", console,
                  "Encoding of the daily lines: utf8 (default) or sjis (the "
                  "Shift-JIS bytes of the run without arguments; also "
                  "shift-jis)")
      ->check(CLI::IsMember({"utf8", "sjis", "shift-jis"}));
  run->add_flag("--no-report", noReport,
                "No summaries, rooms' records or report page beside the result");
  run->add_flag("--large-output", largeOutput,
                "Write the outputs even when they come to more than 2 GB");
  // IsMember limits the value to three names, which the mapping into RoomSolver further down
  // relies on.
  std::string solver = "structured";
  run->add_option("--solver", solver,
                  "How each room's system is solved: structured (default: "
                  "element chains onto their surfaces, double precision), "
                  "dense (the whole matrix inverted in single precision, the "
                  "reference) or long-double (the whole matrix by LU in long "
                  "double, slow: a check of the other two)")
      ->check(CLI::IsMember({"structured", "dense", "long-double"}));

  CLI::App* check = app.add_subcommand(
      "check", "Read and check every input of the case in CASE; run nothing, write nothing");
  check->add_option("CASE", folder,
                    "Folder holding t.dat, or a building file (NAME.toml)");

  std::string convertFrom, convertTo;
  CLI::App* convert = app.add_subcommand(
      "convert",
      "Convert a case folder (t.dat and its six files) into a building file "
      "(OUT ending in .toml), or a building file into a case folder");
  convert->add_option("CASE", convertFrom,
                      "Folder holding t.dat, or a building file")
      ->required();
  convert->add_option("OUT", convertTo,
                      "The building file (NAME.toml) or the folder to write")
      ->required();
  bool force = false;
  convert->add_flag("--force", force,
                    "Replace an existing building file, or the case files "
                    "of an existing folder");

  CLI::App* report = app.add_subcommand(
      "report", "Write the summaries and the report page of the finished run "
                "in CASE again");
  report->add_option("CASE", folder,
                     "Folder holding t.dat, or a building file (NAME.toml)");
  report->add_option("--output", output,
                     "Folder of a building file's results (default: a folder "
                     "named after the file, beside it)");

  CLI::App* help = app.add_subcommand("help", "Show this help");
  // The usage text is taken before parsing, so both help and a bare call print the top-level help.
  const std::string usage = app.help();

  // CallForHelp and CallForVersion derive from CLI::ParseError, so they must be caught first;
  // app.exit prints them and returns their status.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "hamsim: " << e.what() << " (see hamsim --help)\n";
    return 2;
  }
  // No subcommand at this point means only flags were given, for example none that ended the
  // parse, so the usage is shown with status 0.
  if (help->parsed() || app.get_subcommands().empty()) {
    std::cout << usage;
    return 0;
  }

  // Convert is handled first; it uses neither folder nor output, so the building-file checks below
  // do not apply to it.
  if (convert->parsed()) {
    return hamsim::ConvertCase(convertFrom, convertTo, force, std::cout,
                               std::cerr);
  }
  const bool buildingFile = IsBuildingFile(folder);
  // Status 2 matches the parse errors, since this is a misuse of the options.
  if (!output.empty() && !buildingFile) {
    std::cerr << "hamsim: --output is for a building file; the results of a "
                 "case folder go where its t.dat names them\n";
    return 2;
  }
  if (buildingFile && output.empty()) {
    output = hamsim::DefaultOutputFolder(folder);
  }
  // A building file is checked from where the program stands; a case folder is entered first,
  // since its files are read by relative names.
  if (check->parsed()) {
    return buildingFile
               ? hamsim::CheckBuildingFile(folder, std::cout, std::cerr)
               : (EnterCase(folder) ? hamsim::CheckProgram(std::cout, std::cerr)
                                    : 1);
  }
  // Report has three cases: a results folder of a building file's run, a case folder with t.dat,
  // or a building file itself.
  if (report->parsed()) {
    // The output folder of a building file's run names its building file.
    const std::string from =
        buildingFile ? "" : hamsim::BuildingFileOfResults(folder);
    if (!from.empty()) {
      return hamsim::ReportBuildingFile(from, folder, std::cout, std::cerr);
    }
    // The test runs before entering the folder, so a relative CASE is looked up from the working
    // folder.
    if (!buildingFile && !std::filesystem::exists(
                             std::filesystem::path(folder) / "t.dat")) {
      std::cerr << "hamsim: " << folder
                << ": holds neither a case (t.dat) nor the results of a "
                   "building file's run; give the building file: hamsim "
                   "report NAME.toml\n";
      return 1;
    }
    return buildingFile
               ? hamsim::ReportBuildingFile(folder, output, std::cout, std::cerr)
               : (EnterCase(folder)
                      ? hamsim::ReportProgram(std::cout, std::cerr)
                      : 1);
  }
  // Only a case folder is entered; a building file runs from the working folder, with its results
  // going to output.
  if (!buildingFile && !EnterCase(folder)) return 1;

  hamsim::RunOptions options;
  options.progress.stopSignal = &stopSignal;
  // Any value other than the two named here maps to structured, the default.
  options.solver = solver == "dense"         ? hamsim::RoomSolver::kDense
                   : solver == "long-double" ? hamsim::RoomSolver::kLongDouble
                                             : hamsim::RoomSolver::kStructured;
  options.tellWhereResultsAre = !quiet;
  options.writeInputReport = true;
  options.writeReports = !noReport;
  options.largeOutput = largeOutput;
  // Quiet wins over everything. Otherwise --progress on a terminal gives one rewritten status line
  // on standard error; off a terminal it gives no progress at all, not the daily lines. --console
  // only matters without both flags, and sjis and shift-jis both fall to the Shift-JIS branch.
  if (quiet) {
    options.progress.style = hamsim::Progress::kNone;
  } else if (progress) {
    // A rewritten line only makes sense on a terminal.
    options.progress.style = isatty(STDERR_FILENO) ? hamsim::Progress::kTerminal
                                                   : hamsim::Progress::kNone;
    options.progress.status = &std::cerr;
  } else if (console == "utf8") {
    options.progress.style = hamsim::Progress::kUtf8Lines;
  } else {
    options.progress.style = hamsim::Progress::kShiftJisLines;
  }
  // A building file passes its own path and the output folder chosen above; a case folder runs
  // from the folder just entered.
  if (buildingFile) {
    return hamsim::RunBuildingFile(folder, output, std::cout, std::cerr,
                                   options);
  }
  return hamsim::RunProgram(std::cout, std::cerr, options);
}
