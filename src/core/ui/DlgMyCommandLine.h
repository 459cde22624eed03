#pragma once
// The command-line options window, opened at start-up while Ctrl and Shift
// are held: one check box per option, and the buttons "Cancela",
// "Continuar" and "Guardar y continuar".

#include "core/CommandLine.h"

#include <QDialog>
#include <QVector>

class QCheckBox;

class DlgMyCommandLine : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Cancelled, Continue, SaveAndContinue };

    explicit DlgMyCommandLine(const QVector<tMyCommandElement>& elements, QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    QVector<bool> checkedStates() const;

private:
    void place(const QVector<tMyCommandElement>& elements);
    QVector<QCheckBox*> m_boxes;
    Choice m_choice = Cancelled;
};

// The options window when Ctrl and Shift are held; false when the user chose
// to end the program (the application is then told to terminate).
bool MuestraFormTRV(tMyCommandLine& options = MyCommandLine());
// The options window itself, with the same outcome.
bool ShowOptionsWindow(tMyCommandLine& options, QWidget* parent = nullptr);
