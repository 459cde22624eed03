#include "core/CommandLine.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Stopwatch.h"
#include "core/TextRoutines.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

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

bool tMyCommandLine::MuestraFormTRV()
{
    if (!(KeyIsDown(Qt::Key_Control) && KeyIsDown(Qt::Key_Shift)))
        return true;
    InicializaTRV();
    return ShowOptionsWindow();
}

bool tMyCommandLine::ShowOptionsWindow(QWidget* parent)
{
    DlgMyCommandLine dialog(Elementos, parent);
    dialog.exec();
    switch (dialog.choice()) {
    case DlgMyCommandLine::SaveAndContinue: {
        const QVector<bool> states = dialog.checkedStates();
        for (int i = 0; i < Elementos.size(); ++i)
            Elementos[i].Estado = states[i];
        GuardaEstados();
        return true;
    }
    case DlgMyCommandLine::Continue:
        return true;
    case DlgMyCommandLine::Cancelled:
        break;
    }
    RequestApplicationTerminate();
    return false;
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

DlgMyCommandLine::DlgMyCommandLine(const QVector<tMyCommandElement>& elements, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DlgMyCommandLine"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    place(elements);
}

void DlgMyCommandLine::place(const QVector<tMyCommandElement>& elements)
{
    auto* label = new QLabel(QStringLiteral("Opciones disponibles en la linea de comando:"), this);
    label->setObjectName(QStringLiteral("LblOpciones"));
    label->adjustSize();
    label->move(10, 10);
    int y = label->geometry().bottom() + 1 + 15;
    int index = 0;
    for (const tMyCommandElement& element : elements) {
        auto* box = new QCheckBox(u' ' + element.Comando, this);
        box->setObjectName(QStringLiteral("ChkOpcion%1").arg(index++));
        box->setChecked(element.Estado);
        box->adjustSize();
        box->setGeometry(10, y, box->fontMetrics().horizontalAdvance(box->text()) + 30, box->height());
        y += box->height() + 5;
        m_boxes.append(box);
    }
    y = (m_boxes.isEmpty() ? y - 15 + 10 : y - 5 + 10);
    struct ButtonSpec { const char* name; const char* caption; Choice choice; };
    const ButtonSpec specs[] = {{"BtnCancela", "Cancela", Cancelled},
                                {"BtnContinuar", "Continuar", Continue},
                                {"BtnGuardar", "Guardar y continuar", SaveAndContinue}};
    int x = 10;
    int lastRight = x;
    int bottom = y;
    for (const ButtonSpec& spec : specs) {
        auto* button = new QPushButton(QString::fromUtf8(spec.caption), this);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->adjustSize();
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + 20;
        button->setGeometry(x, y, std::max(width, button->minimumSizeHint().width()), button->height());
        lastRight = button->geometry().right() + 1;
        x = lastRight + 10;
        bottom = button->geometry().bottom() + 1;
        const Choice choice = spec.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            if (choice == Cancelled)
                reject();
            else
                accept();
        });
        if (choice == SaveAndContinue) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    const int width = std::clamp(lastRight + 10, 200, 600);
    setFixedSize(width, bottom + 5);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

QVector<bool> DlgMyCommandLine::checkedStates() const
{
    QVector<bool> states;
    for (const QCheckBox* box : m_boxes)
        states.append(box->isChecked());
    return states;
}
