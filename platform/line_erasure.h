// CLineErasure: while a line is drawn in place on a terminal, what ends or
// stops the process erases it first, where the process can, so that neither
// the text of a crash or of the shell ("Segmentation fault", "Terminated",
// "[1]+  Stopped") nor the shell's next prompt lands glued to it.
//
// The signals whose default action ends the process (SIGINT, SIGQUIT,
// SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) get a handler, where
// their action is the default, that erases the line and then ends the
// process by the same signal with its default action, as it would have
// ended; SIGTSTP (Ctrl-Z) erases it, then stops the process as it would have
// stopped, and keeps its handler once the process goes on. An exception that
// ends the process (std::terminate) erases the line before its message.
// Signals that are ignored or handled already stay so (a shell leaves
// SIGINT ignored for a job started with "&"); SIGPIPE is not touched.
//
// The erasure is "\r\x1b[K", written with write(2), only where the line
// stands and the process is in the terminal's foreground: a process sent to
// the background leaves the row to the shell.
//
// Process-wide, as a signal handler reaches nothing else: one at a time.
#pragma once

// Whether the process is in the foreground of the terminal `fd`, or `fd` is
// no terminal of its own (which tells no foreground). Async-signal-safe.
bool InTerminalForeground(int fd);

class CLineErasure {
public:
    // Installs the handlers for a line on the terminal `fd`.
    explicit CLineErasure(int fd);
    // Puts back the actions found.
    ~CLineErasure();
    CLineErasure(const CLineErasure&) = delete;
    CLineErasure& operator=(const CLineErasure&) = delete;

    // Whether the line stands on the terminal: shown before it is written,
    // not shown once it is erased (also by a handler) or left behind.
    void SetShown(bool shown);
    bool IsShown() const;
};
