// The icon editor's library: the thumbnails of the icons, their filter and
// the choice of the icon to edit.
#include "uikit/ui/VectorEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace vectoredit;

// ----------------------------------------------------------------- library

QString TDlgVectorRendersEdit::iconName(int libraryIndex) const
{
    const QString entry = m_renders.ListaDeIconos().value(libraryIndex);
    if (!entry.startsWith(QLatin1String("N:")))
        return QString();
    const int bar = entry.indexOf(u'|');
    return bar < 0 ? entry.mid(2) : entry.mid(2, bar - 2);
}

void TDlgVectorRendersEdit::ReconstruyeBiblioteca()
{
    ScrLibrary->hide();
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
    LastIconLibClick = nullptr;
    const QString filter = TxtFiltro->text();
    Thumbnail* first = nullptr;
    const QStringList& library = m_renders.ListaDeIconos();
    for (int i = 0; i < library.size() && i < 10000; ++i) {
        const QString name = iconName(i);
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive))
            continue;
        auto* t = new Thumbnail(*this, i, name, m_thumbnailHost);
        t->show();
        m_thumbnails << t;
        if (i == 0)
            first = t;
    }
    layoutThumbnails();
    if (first)
        SelectIcon(0);
    ScrLibrary->show();
}

void TDlgVectorRendersEdit::SetFilter(const QString& text)
{
    TxtFiltro->setText(text);
}

QStringList TDlgVectorRendersEdit::VisibleThumbnails() const
{
    QStringList names;
    for (const Thumbnail* t : m_thumbnails)
        names << t->HelpKeyword;
    return names;
}

int TDlgVectorRendersEdit::SelectedIcon() const
{
    return LastIconLibClick ? LastIconLibClick->Tag : -1;
}

void TDlgVectorRendersEdit::layoutThumbnails()
{
    if (!m_thumbnailHost || !ScrLibrary)
        return;
    ScrLibrary->verticalScrollBar()->setValue(0);
    const int right = ScrLibrary->viewport()->width();
    int x = 5;
    int y = 5;
    for (Thumbnail* t : std::as_const(m_thumbnails)) {
        if (x != 5 && x + kThumbWidth > right - 5) {
            x = 5;
            y += kThumbHeight + 5;
        }
        t->move(x, y);
        x += kThumbWidth + 5;
    }
    m_thumbnailHost->resize(std::max(right, kThumbWidth + 10), y + kThumbHeight + 5);
}

void TDlgVectorRendersEdit::paintThumbnail(QPainter& p, Thumbnail& t)
{
    p.fillRect(t.rect(), Qt::white);
    const int cell = t.width() / 10;
    const QColor square(0, 0, 0, 0x28);
    for (int row = 0; row * cell < t.height() && cell > 0; ++row)
        for (int c = 0; c < 10; ++c)
            if ((row + c) % 2 != 0)
                p.fillRect(c * cell, row * cell, cell, cell, square);
    if (&t == LastIconLibClick.data()) {
        p.setPen(QColor(0, 0, 0, 0x84));
        p.drawRect(0, 0, 50, 50);
    }
    p.drawImage(0, 0, m_renders.Icon(t.HelpKeyword, kThumbWidth, kThumbWidth));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(3, 52, t.width() - 3, 16), Qt::AlignLeft | Qt::AlignTop, t.HelpKeyword);
}

void TDlgVectorRendersEdit::repaintSelectedThumbnail()
{
    if (LastIconLibClick)
        LastIconLibClick->update();
}

bool TDlgVectorRendersEdit::SelectIcon(int libraryIndex)
{
    Thumbnail* found = nullptr;
    for (Thumbnail* t : std::as_const(m_thumbnails))
        if (t->Tag == libraryIndex)
            found = t;
    if (!found)
        return false;
    Thumbnail* previous = LastIconLibClick;
    LastIconLibClick = found;
    if (previous)
        previous->update();
    ScrLibrary->ensureWidgetVisible(found);
    found->update();
    IxIcono = libraryIndex;
    CurrentMacroName = found->HelpKeyword;
    m_renders.MuteIconName = CurrentMacroName;
    setWindowTitle(QStringLiteral("Vector Renders: ") + CurrentMacroName
                   + (CurrentMacroName.startsWith(QLatin1String("Sim_"), Qt::CaseInsensitive)
                          ? QStringLiteral(" [CON SIMETRIA]")
                          : QString()));
    loadListFromEntry();
    PnlMacro->show();
    SetCurrentLine(-1);
    return true;
}

void TDlgVectorRendersEdit::loadListFromEntry()
{
    QStringList items = m_renders.ListaDeIconos().value(IxIcono).split(u'|');
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    MacrosDelIconoActual = items;
    m_filling = true;
    TxtMacro->clear();
    TxtMacro->addItems(items);
    m_filling = false;
}

#endif
