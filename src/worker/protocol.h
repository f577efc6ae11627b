#pragma once

// What a G'MIC worker and the program say to each other, one line at a time
// over the worker's standard input and output. Arguments never hold a line
// break: the pipeline hands the tool only paths it reads as they stand.
// Every line the worker sends begins with ReplyMark, and only the worker's
// own protocol code writes them: what G'MIC and its libraries print (which
// may hold a picture's bytes, a colour profile's name in a warning) goes to
// the worker's standard output and standard error as the process sees
// them, which lead elsewhere, and comes to the program as "message" lines,
// in order, so a run's messages all come before its "done". The worker's
// standard error, as the program sees it, is only the loader's.
//
//   worker -> program  "ready <protocol> <gmic>"     the interpreter is loaded;
//                                                    the versions this worker speaks
//   program -> worker  "run <id> <count>"            followed by <count> lines,
//                                                    one argument each
//   program -> worker  "abort <id>"                  ends run <id> if it still goes on,
//                                                    or drops it while it waits
//   worker -> program  "message <text>"              a line G'MIC printed (a long
//                                                    one in pieces), any bytes
//                                                    but a line break
//   worker -> program  "done <id> ok"
//                      "done <id> aborted"
//                      "done <id> failed <message>"
//
// Every request gets exactly one "done", in the order they were sent.

namespace worker {

// Raised whenever a line changes its form or its meaning.
inline constexpr int ProtocolVersion = 3;

// Begins each line the worker sends.
inline constexpr char ReplyMark = '\x1e';

inline constexpr char Ready[] = "ready";
inline constexpr char Run[] = "run";
inline constexpr char Abort[] = "abort";
inline constexpr char Message[] = "message";
inline constexpr char Done[] = "done";
inline constexpr char Ok[] = "ok";
inline constexpr char Aborted[] = "aborted";
inline constexpr char Failed[] = "failed";

// The longest line either side sends, G'MIC's messages included: a
// failure's message is cut to fit.
inline constexpr long MaximumLine = 16L * 1024;

// The worker's file name inside the tool's folder.
inline constexpr char ProgramName[] = "gmic-worker";

} // namespace worker
