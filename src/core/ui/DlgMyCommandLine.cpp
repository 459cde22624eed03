#include "core/ui/DlgMyCommandLine.h"

#include "core/Stopwatch.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

bool MuestraFormTRV(tMyCommandLine& options)
{
    if (!(KeyIsDown(Qt::Key_Control) && KeyIsDown(Qt::Key_Shift)))
        return true;
    options.InicializaTRV();
    return ShowOptionsWindow(options);
}

bool ShowOptionsWindow(tMyCommandLine& options, QWidget* parent)
{
    DlgMyCommandLine dialog(options.Elementos, parent);
    dialog.exec();
    switch (dialog.choice()) {
    case DlgMyCommandLine::SaveAndContinue: {
        const QVector<bool> states = dialog.checkedStates();
        for (int i = 0; i < options.Elementos.size(); ++i)
            options.Elementos[i].Estado = states[i];
        options.GuardaEstados();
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
