#pragma once
// The program's application object: every event delivery runs through
// AppEvents::DeliverGuarded, so an exception escaping a handler reaches the
// error report; a change of the system's regional settings forces the
// program's formats again, and coming back to the program wakes the
// cloud-status cycle.

#include <QApplication>

class TApplicationQ11 : public QApplication
{
    Q_OBJECT
public:
    TApplicationQ11(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
};
