#pragma once

// What the preview's G'MIC worker and the program say to each other, one
// line at a time over the worker's standard input and output. Arguments
// never hold a line break: the pipeline hands the tool only paths it reads
// as they stand.
//
//   worker -> program  "ready"                       the interpreter is loaded
//   program -> worker  "run <id> <count>"            followed by <count> lines,
//                                                    one argument each
//   program -> worker  "abort <id>"                  ends run <id> if it still goes on
//   worker -> program  "done <id> ok"
//                      "done <id> aborted"
//                      "done <id> failed <message>"
//
// Whatever G'MIC itself prints goes to the worker's standard error.

namespace worker {

inline constexpr char Ready[] = "ready";
inline constexpr char Run[] = "run";
inline constexpr char Abort[] = "abort";
inline constexpr char Done[] = "done";
inline constexpr char Ok[] = "ok";
inline constexpr char Aborted[] = "aborted";
inline constexpr char Failed[] = "failed";

// The worker's file name inside the tool's folder.
inline constexpr char ProgramName[] = "gmic-worker";

} // namespace worker
