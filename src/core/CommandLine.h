#pragma once
// The program's on-off options: one per argument, written with a switch
// character ("/Debug" on, "/-Video" given but off, "/Name:value" carrying a
// value), each overridable in the application INI file's section
// "MyCommandLine". Holding Ctrl+Shift at start-up opens a small window in
// which the options given can be switched and saved.

#include <QString>
#include <QStringList>
#include <QVector>


struct tMyCommandElement
{
    QString Comando; // the option as written, without the switch character
    bool Estado = false;
};

class tMyCommandLine
{
public:
    bool Inicializado = false;
    QVector<tMyCommandElement> Elementos;

    // Reads the program's arguments and the application INI file once.
    void InicializaTRV();
    // Reads the arguments given (without the program name) with the overrides
    // of the INI file's section "MyCommandLine"; does nothing once initialised.
    void InicializaTRV(const QStringList& arguments, const QString& iniFileName);

    bool FindCmd(const QString& name);
    int IndexOfCmd(const QString& name);
    // The value of an option written name:value when it is on; else empty.
    QString GetValue(const QString& name);
    // GetValue as an integer; -1 when absent, off or not an integer.
    int GetValueInt(const QString& name);
    // Raises AppError "Command not found in MyCommandLine LN6888" for an option not given.
    void SetEstado(const QString& name, bool state);

    // The options window (MuestraFormTRV) is core/ui/DlgMyCommandLine.h.

    // Writes every option's state to the INI section "MyCommandLine".
    void GuardaEstados();

    // The INI key of an option: its Comando with every "=" written ">".
    static QString IniKey(const QString& comando);

private:
    QString m_iniFileName;
};

// The process-wide options, filled on first use.
tMyCommandLine& MyCommandLine();
bool IsDebugOption();

// The raw switch test: an argument that starts with "-" or "/" followed by
// the name, ignoring case. Raw switches have no INI override.
bool FindCmdLineSwitch(const QString& name);
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);
