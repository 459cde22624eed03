#include "core/CommandLine.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Stopwatch.h"
#include "core/TextRoutines.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>

namespace {

const QString IniSection = QStringLiteral("MyCommandLine");

QChar AsciiUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

// Equality that ignores the case of the letters A to Z only.
bool SameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

QStringList ProgramArguments()
{
    QStringList arguments = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

} // namespace

QString tMyCommandLine::IniKey(const QString& comando)
{
    return QString(comando).replace(u'=', u'>');
}

void tMyCommandLine::InicializaTRV()
{
    InicializaTRV(ProgramArguments(), AppIniFileName());
}

void tMyCommandLine::InicializaTRV(const QStringList& arguments, const QString& iniFileName)
{
    if (Inicializado)
        return;
    m_iniFileName = iniFileName;
    const ini::IniFile ini(iniFileName);
    for (const QString& argument : arguments) {
        tMyCommandElement element;
        element.Comando = argument.mid(1);
        element.Estado = true;
        if (element.Comando.startsWith(u'-')) {
            element.Comando.remove(0, 1);
            element.Estado = false;
        }
        element.Estado = ini.ReadBool(IniSection, IniKey(element.Comando), element.Estado);
        Elementos.append(element);
    }
    Inicializado = true;
}

int tMyCommandLine::IndexOfCmd(const QString& name)
{
    InicializaTRV();
    for (int i = 0; i < Elementos.size(); ++i) {
        if (SameAscii(Elementos[i].Comando, name))
            return i;
    }
    return -1;
}

bool tMyCommandLine::FindCmd(const QString& name)
{
    const int i = IndexOfCmd(name);
    return i >= 0 && Elementos[i].Estado;
}

QString tMyCommandLine::GetValue(const QString& name)
{
    InicializaTRV();
    const QString prefix = name + u':';
    for (const tMyCommandElement& element : Elementos) {
        if (element.Comando.size() >= prefix.size() && SameAscii(QStringView(element.Comando).left(prefix.size()), prefix))
            return element.Estado ? SepField(element.Comando, 2, u':') : QString();
    }
    return {};
}

int tMyCommandLine::GetValueInt(const QString& name)
{
    bool ok = false;
    const int value = GetValue(name).trimmed().toInt(&ok);
    return ok ? value : -1;
}

void tMyCommandLine::SetEstado(const QString& name, bool state)
{
    const int i = IndexOfCmd(name);
    if (i < 0)
        throw AppError(QStringLiteral("Command not found in MyCommandLine LN6888"));
    Elementos[i].Estado = state;
}

void tMyCommandLine::GuardaEstados()
{
    ini::IniFile ini(m_iniFileName.isEmpty() ? AppIniFileName() : m_iniFileName);
    for (const tMyCommandElement& element : Elementos) {
        try {
            ini.WriteBool(IniSection, IniKey(element.Comando), element.Estado);
        } catch (const ini::IniError&) {
            // An argument that no INI key can hold (empty, or with blanks at
            // its edges) keeps its state for this run only.
        }
    }
}

tMyCommandLine& MyCommandLine()
{
    static tMyCommandLine instance;
    return instance;
}

bool IsDebugOption()
{
    return MyCommandLine().FindCmd(QStringLiteral("Debug"));
}

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        if ((argument.startsWith(u'-') || argument.startsWith(u'/'))
            && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FindCmdLineSwitch(const QString& name)
{
    return FindCmdLineSwitch(ProgramArguments(), name);
}
