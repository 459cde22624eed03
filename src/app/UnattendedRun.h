#pragma once
// An automated run (--close-after-ms): nothing may wait for a user. The
// process's questions and error report go to standard error
// (ProcessHooks::unattended), and any other window that would wait for an
// answer (a modal dialog) is closed as soon as it shows, with a line on
// standard error naming it.

class QApplication;

void StartUnattendedRun(QApplication& app);
