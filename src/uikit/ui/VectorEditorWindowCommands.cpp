// The icon editor's commands on the whole icon: moving every line, copy,
// cut and paste, the mute list, new, rename and delete icon, and writing
// the library back.
#include "uikit/ui/VectorEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"
#include "core/Errors.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/RunTimeWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>

#include <algorithm>

using namespace vectoredit;

void TDlgVectorRendersEdit::MoveAll(MoveCommand command, bool shift)
{
    if (IxIcono < 0)
        return;
    const int step = shift ? 10 : 1;
    int dx = 0;
    int dy = 0;
    double factor = 1.0;
    switch (command) {
    case MoveCommand::ZoomOut: factor = shift ? 0.9 : 0.99; break;
    case MoveCommand::ZoomIn: factor = shift ? 1.1 : 1.01; break;
    case MoveCommand::Left: dx = -step; break;
    case MoveCommand::Right: dx = step; break;
    case MoveCommand::Up: dy = -step; break;
    case MoveCommand::Down: dy = step; break;
    }
    MacrosDelIconoActual = MoveLines(MacrosDelIconoActual, dx, dy, factor);
    AplicaCambios(false);
    m_filling = true;
    for (int r = 0; r < TxtMacro->count() && r < MacrosDelIconoActual.size(); ++r)
        TxtMacro->item(r)->setText(MacrosDelIconoActual.at(r));
    m_filling = false;
    if (IxLinea >= 0)
        Linea = MacrosDelIconoActual.value(IxLinea).split(u':');
    RepaintViews();
}

void TDlgVectorRendersEdit::BtnCopyClick()
{
    QStringList lines;
    for (int r : selectedRows())
        lines << TxtMacro->item(r)->text();
    QGuiApplication::clipboard()->setText(ClipboardText(lines));
}

void TDlgVectorRendersEdit::BtnCutClick()
{
    if (IxIcono < 0)
        return;
    BtnCopyClick();
    const QList<int> rows = selectedRows();
    // The name line stays: without it the icon could no longer be found.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it > 0)
            delete TxtMacro->takeItem(*it);
    AplicaCambios(true);
    SetCurrentLine(-1);
}

void TDlgVectorRendersEdit::BtnPasteClick(bool insert)
{
    if (IxIcono < 0)
        return;
    const QStringList lines = ClipboardLines(QGuiApplication::clipboard()->text());
    const int current = TxtMacro->currentRow();
    // Nothing goes before the name line.
    int at = insert ? std::max(current, 1) : std::max(current + 1, 1);
    at = std::min(at, int(TxtMacro->count()));
    m_filling = true;
    for (const QString& line : lines)
        TxtMacro->insertItem(at++, line);
    m_filling = false;
    AplicaCambios(true);
    SetCurrentLine(-1);
}

void TDlgVectorRendersEdit::BtnMuteClick()
{
    if (IxIcono < 0)
        return;
    for (int r : selectedRows()) {
        const QString key = MuteKey(CurrentMacroName, TxtMacro->item(r)->text());
        if (m_renders.MuteList.contains(key))
            m_renders.MuteList.remove(key);
        else
            m_renders.MuteList.insert(key);
    }
    TxtMacro->viewport()->update();
    AplicaCambios(true);
}

void TDlgVectorRendersEdit::BtnEditIconClick(IconCommand command)
{
    const int count = int(m_renders.ListaDeIconos().size());
    if (command == IconCommand::Delete) {
        if (!LastIconLibClick || IxIcono < 0)
            throw AppError(QStringLiteral("E134: Select icon First."));
        const int answer = askChoice(QStringLiteral("ELIMINAR ICONO"),
                                     QStringLiteral("Se procede a la eliminación del icono ") + CurrentMacroName.toUpper()
                                         + QStringLiteral("\r\n\r\n¿Esta Seguro?"),
                                     QStringLiteral("Sí|No"), 2);
        if (answer != 1)
            return;
        HayCambios = true;
        const int removed = IxIcono;
        m_renders.DeleteIcono(removed);
        m_renders.LiberaRenders();
        IxIcono = -1;
        ReconstruyeBiblioteca();
        SelectIcon(std::min(removed, int(m_renders.ListaDeIconos().size()) - 1));
        return;
    }
    if (command != IconCommand::Add && !LastIconLibClick)
        throw AppError(QStringLiteral("E134: Select icon First."));
    const QString selected = LastIconLibClick ? LastIconLibClick->HelpKeyword : QString();
    QString name;
    switch (command) {
    case IconCommand::Add: name = QStringLiteral("Icono_%1").arg(count + 1); break;
    case IconCommand::Duplicate: name = selected + QStringLiteral("_%1").arg(count + 1); break;
    default: name = selected; break;
    }
    if (!askName(QStringLiteral("Nombre del Icono"), name))
        return;
    name = name.trimmed().replace(u' ', u'_');
    if (name.isEmpty())
        return;
    if (m_renders.BuscaIcono(name) >= 0)
        throw AppError(QStringLiteral("E139: Ya existe este nombre"));
    QStringList items = (command == IconCommand::Add ? m_renders.DefaultIconMacro
                                                     : m_renders.ListaDeIconos().value(LastIconLibClick->Tag))
                            .split(u'|');
    items[0] = QStringLiteral("N:") + name;
    const QString entry = items.join(u'|');
    int target;
    if (command == IconCommand::Rename) {
        target = IxIcono;
        m_renders.SetIcono(target, entry);
    } else {
        m_renders.AddIcono(entry);
        target = int(m_renders.ListaDeIconos().size()) - 1;
    }
    m_renders.LiberaRenders();
    ReconstruyeBiblioteca();
    HayCambios = true;
    SelectIcon(target);
}

// --------------------------------------------------------------- write-back

void TDlgVectorRendersEdit::GuardaBiblioteca()
{
    WriteIconFile(PathFileOfIconList, m_renders.ListaDeIconos());
    HayCambios = false;
}

#endif
