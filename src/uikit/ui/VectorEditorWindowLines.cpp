// The icon editor's lines: the line list and its selection, the value
// sliders, the line commands, the palette and the polygon settings.
#include "uikit/ui/VectorEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>

#include <algorithm>

using namespace vectoredit;

// ------------------------------------------------------------------- lines

QList<int> TDlgVectorRendersEdit::selectedRows() const
{
    // Scans the list from top to bottom, so the rows come back in ascending order however they
    // were selected.
    QList<int> rows;
    for (int i = 0; i < TxtMacro->count(); ++i)
        if (TxtMacro->item(i)->isSelected())
            rows << i;
    return rows;
}

// A negative row means no current line: the list is cleared and TxtMacroClick then empties IxLinea
// and Linea. Other rows go through SelectLines as a selection of one.
void TDlgVectorRendersEdit::SetCurrentLine(int row)
{
    if (row < 0) {
        m_filling = true;
        TxtMacro->clearSelection();
        TxtMacro->setCurrentRow(-1);
        m_filling = false;
        TxtMacroClick();
        return;
    }
    SelectLines({row});
}

// The first row given becomes the current line, the one held in Linea; the others are only
// selected. Rows that have no item are skipped.
void TDlgVectorRendersEdit::SelectLines(const QList<int>& rows)
{
    m_filling = true;
    TxtMacro->clearSelection();
    // This comes before the loop because ClearAndSelect drops whatever was selected. Done
    // afterwards, rows 2, 4, 5 would end as row 2 alone.
    if (!rows.isEmpty())
        TxtMacro->setCurrentRow(rows.first(), QItemSelectionModel::ClearAndSelect);
    for (int r : rows)
        if (QListWidgetItem* item = TxtMacro->item(r))
            item->setSelected(true);
    m_filling = false;
    TxtMacroClick();
}

// Rebuilds what depends on the selection. The value sliders follow the current line alone, while
// the palette and the polygon panel open when any selected row is of their kind, so both can show
// at once.
void TDlgVectorRendersEdit::TxtMacroClick()
{
    IxLinea = TxtMacro->currentRow();
    if (IxLinea >= TxtMacro->count())
        IxLinea = -1;
    // "L:100:150:800:850" becomes the kind in field 0 and its numbers in fields 1 to 4. Without a
    // current row the list is empty and Linea.value(0) reads as an empty text. This must precede
    // updateLineButtons and fillValueSliders, which read it.
    Linea = IxLinea >= 0 ? TxtMacro->item(IxLinea)->text().split(u':') : QStringList();
    updateLineButtons();
    RepaintViews();
    PnlValores->hide();
    const QString kind = Linea.value(0).trimmed().toUpper();
    if (kind == QLatin1String("A") || kind == QLatin1String("L") || kind == QLatin1String("R"))
        fillValueSliders();
    PnlPaleta->hide();
    PnlPoligono->hide();
    bool colours = false;
    bool polygons = false;
    for (int r : selectedRows()) {
        const QString k = kindOf(TxtMacro->item(r)->text());
        colours = colours || k == QLatin1String("C") || k == QLatin1String("F");
        polygons = polygons || k == QLatin1String("P");
    }
    if (colours) {
        fillPalette();
        PnlPaleta->show();
    }
    if (polygons) {
        fillPolygonPanel();
        PnlPoligono->show();
    }
    TxtMacro->viewport()->update();
}

// Row 0 is fixed: it can't be deleted, duplicated or moved, and row 1 can't rise above it. With 5
// rows, Up works on rows 2 to 4 and Down on rows 1 to 3. BtnEditLineClick tests the same limits
// again.
void TDlgVectorRendersEdit::updateLineButtons()
{
    const int i = IxLinea;
    const int count = TxtMacro ? TxtMacro->count() : 0;
    const QString kind = Linea.value(0).trimmed().toUpper();
    lineButton(QStringLiteral("BtnDeleteLine"))->setEnabled(i > 0);
    lineButton(QStringLiteral("BtnDuplicateLine"))->setEnabled(i > 0);
    lineButton(QStringLiteral("BtnUp"))->setEnabled(i > 1);
    lineButton(QStringLiteral("BtnDown"))->setEnabled(i > 0 && i < count - 1);
    lineButton(QStringLiteral("BtnColor"))->setEnabled(kind == QLatin1String("C") || kind == QLatin1String("F"));
}

// Selecting a line can change the icon: the closing loop sends each slider's value through
// SetSliderPosition, so a 1200 is stored as 1000 and a missing field as 0.
void TDlgVectorRendersEdit::fillValueSliders()
{
    const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
    m_filling = true;
    for (int n = 1; n <= 5; ++n) {
        QSlider* s = SbrValor[n - 1];
        // The range goes before the value because QSlider clamps to it: an arc's -250 in field 4
        // would turn into 0 under the range left by a straight line.
        s->setRange(n >= 4 && arc ? -1000 : 0, 1000);
        s->setValue(fieldValue(Linea, n));
    }
    SbrValor[4]->setVisible(arc);
    LbValor[4]->setVisible(arc);
    m_filling = false;
    PnlValores->show();
    // The sliders hold their ranges: a value beyond them is written as the slider shows it.
    for (int n = 1; n <= (arc ? 5 : 4); ++n)
        SetSliderPosition(n, SbrValor[n - 1]->value());
}

// n is the field number in Linea, from 1 to 5; its slider and label sit at n - 1. The slider, the
// label and the line all end with the same number.
void TDlgVectorRendersEdit::SetSliderPosition(int n, int position)
{
    QSlider* s = SbrValor.at(n - 1);
    if (s->value() != position) {
        m_filling = true;
        s->setValue(position);
        m_filling = false;
        // Read back because the slider may have clamped it: 1200 asked for becomes 1000 here, and
        // that is what gets written.
        position = s->value();
    }
    const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
    static const char* const lineNames[] = {"x1 = ", "y1 = ", "x2 = ", "y2 = ", ""};
    static const char* const arcNames[] = {"x1 = ", "y1 = ", "radio = ", "inicio = ", "final = "};
    LbValor[n - 1]->setText(QString::fromLatin1(arc ? arcNames[n - 1] : lineNames[n - 1]) + QString::number(position));
    if (IxLinea < 0 || Linea.isEmpty())
        return;
    const QString text = QString::number(position);
    if (Linea.value(n) == text)
        return;
    // A short line is padded so that Linea[n] exists: "L:100" with n = 4 grows to five fields. The
    // gaps stay empty and fieldValue reads them as 0.
    while (Linea.size() <= n)
        Linea.append(QString());
    Linea[n] = text;
    commitLinea();
}

// Carries an edited Linea to its other copies: the text list, the list's row and, through
// AplicaCambios, the stored entry. An unchanged text returns early and so doesn't set HayCambios.
void TDlgVectorRendersEdit::commitLinea()
{
    if (IxLinea < 0 || IxLinea >= MacrosDelIconoActual.size())
        return;
    const QString text = Linea.join(u':');
    if (text == MacrosDelIconoActual.at(IxLinea))
        return;
    MacrosDelIconoActual[IxLinea] = text;
    if (QListWidgetItem* item = TxtMacro->item(IxLinea))
        item->setText(text);
    // The value sliders follow a handle that moved the line.
    if (PnlValores->isVisibleTo(this)) {
        m_filling = true;
        const bool arc = Linea.value(0).trimmed().toUpper() == QLatin1String("A");
        static const char* const lineNames[] = {"x1 = ", "y1 = ", "x2 = ", "y2 = ", ""};
        static const char* const arcNames[] = {"x1 = ", "y1 = ", "radio = ", "inicio = ", "final = "};
        for (int n = 1; n <= 5; ++n) {
            SbrValor[n - 1]->setValue(fieldValue(Linea, n));
            // The label takes the slider's value, not the field's, so both agree when the field
            // lies outside the range.
            LbValor[n - 1]->setText(QString::fromLatin1(arc ? arcNames[n - 1] : lineNames[n - 1])
                                    + QString::number(SbrValor[n - 1]->value()));
        }
        m_filling = false;
    }
    AplicaCambios(false);
}

// fromList tells which copy is newer. Pass true after editing the list's items, and false after
// editing MacrosDelIconoActual, since true would then overwrite the edit with the old rows.
void TDlgVectorRendersEdit::AplicaCambios(bool fromList)
{
    HayCambios = true;
    if (fromList) {
        MacrosDelIconoActual.clear();
        for (int i = 0; i < TxtMacro->count(); ++i)
            MacrosDelIconoActual << TxtMacro->item(i)->text();
    }
    m_renders.SetIcono(IxIcono, MacrosDelIconoActual.join(u'|'));
    RepaintViews();
    m_renders.LiberaRenders();
    repaintSelectedThumbnail();
}

// For commands that add, remove or reorder lines, after which the rows no longer match the texts.
// The row is clamped: deleting row 4 of 5 selects row 3, and an empty list gives -1, which clears
// the selection.
void TDlgVectorRendersEdit::rewriteEntryAndReload(int currentRow)
{
    AplicaCambios(false);
    loadListFromEntry();
    SetCurrentLine(std::clamp(currentRow, -1, int(TxtMacro->count()) - 1));
}

// Each command changes MacrosDelIconoActual only and leaves the list and the selection to
// rewriteEntryAndReload.
void TDlgVectorRendersEdit::BtnEditLineClick(LineCommand command)
{
    if (IxIcono < 0)
        return;
    const int i = IxLinea;
    auto* rng = QRandomGenerator::global();
    switch (command) {
    case LineCommand::Add: {
        // The answer is the entry's position counted from 1, so the cases below depend on the
        // order of this text. Any other answer adds nothing.
        const int choice = askPopup(QStringLiteral("C=Color|L=Linea|R=Rectangulo|A=Arco|P=Poligono|F=Fill Color"));
        QString line;
        switch (choice) {
        case 1: line = QStringLiteral("C:Blue"); break;
        case 2:
        case 3:
            line = QString(choice == 2 ? u'L' : u'R') + u':';
            // The upper bound is exclusive, so the first point falls in 100 to 199 and the second
            // in 800 to 899 on both axes.
            for (int v : {rng->bounded(100, 200), rng->bounded(100, 200), rng->bounded(800, 900), rng->bounded(800, 900)})
                line += QString::number(v) + u':';
            break;
        case 4:
            line = QStringLiteral("A:%1:%2:200:250:750").arg(rng->bounded(200, 800)).arg(rng->bounded(200, 800));
            break;
        case 5: line = QStringLiteral("P:"); break;
        case 6: line = QStringLiteral("F:Red"); break;
        default: return;
        }
        MacrosDelIconoActual.append(line);
        rewriteEntryAndReload(int(MacrosDelIconoActual.size()) - 1);
        // The new line is current by now, which the Colour command needs as it works on Linea.
        // Cancelling the colour dialog keeps the line with Blue or Red.
        if (choice == 1 || choice == 6)
            BtnEditLineClick(LineCommand::Colour);
        return;
    }
    case LineCommand::Delete:
        if (i <= 0 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.removeAt(i);
        // After the removal, i is the index of the line that followed, so that one becomes
        // current.
        rewriteEntryAndReload(i);
        return;
    case LineCommand::Duplicate:
        if (i <= 0 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.insert(i + 1, MacrosDelIconoActual.at(i));
        rewriteEntryAndReload(i + 1);
        return;
    case LineCommand::Up:
        if (i <= 1 || i >= MacrosDelIconoActual.size())
            return;
        MacrosDelIconoActual.swapItemsAt(i, i - 1);
        rewriteEntryAndReload(i - 1);
        return;
    case LineCommand::Down:
        if (i <= 0 || i >= MacrosDelIconoActual.size() - 1)
            return;
        MacrosDelIconoActual.swapItemsAt(i, i + 1);
        rewriteEntryAndReload(i + 1);
        return;
    case LineCommand::Colour: {
        const QString kind = Linea.value(0).trimmed().toUpper();
        if (kind != QLatin1String("C") && kind != QLatin1String("F"))
            return;
        QList<QColor> custom;
        for (const QString& c : libraryColours())
            custom << ColorToQColor(TDlgVectorRenders::ColorDeTexto(c));
        // Black is what the dialog starts from when the line's colour is clNone or can't be read.
        QColor colour = Qt::black;
        try {
            const TColor c = TDlgVectorRenders::ColorDeTexto(Linea.value(1));
            if (c != Colors::clNone)
                colour = ColorToQColor(c);
        } catch (const Q11Error&) {
        }
        if (!askColour(custom, colour))
            return;
        MacrosDelIconoActual[i] = ColourLine(kind, QColorToColor(colour));
        rewriteEntryAndReload(i);
        return;
    }
    }
}

// Lists the distinct line colours in order of first use. Colours are compared by value, so of two
// spellings of one colour the first is kept. Fill lines (F), clNone and unreadable texts are left
// out.
QStringList TDlgVectorRendersEdit::libraryColours() const
{
    QStringList texts;
    QList<TColor> seen;
    for (const QString& entry : m_renders.ListaDeIconos())
        for (const QString& item : entry.split(u'|')) {
            if (!item.startsWith(QLatin1String("C:")))
                continue;
            const QString text = item.section(u':', 1, 1);
            try {
                const TColor c = TDlgVectorRenders::ColorDeTexto(text);
                if (c == Colors::clNone || seen.contains(c))
                    continue;
                seen << c;
                texts << text;
            } catch (const Q11Error&) {
            }
        }
    return texts;
}

// Converts without a try because libraryColours returns only texts that have already converted.
// Colours beyond the last swatch aren't shown, and spare swatches turn white.
void TDlgVectorRendersEdit::fillPalette()
{
    const QStringList colours = libraryColours();
    for (int s = 0; s < m_swatches.size(); ++s) {
        m_swatches[s]->colour =
            s < colours.size() ? ColorToQColor(TDlgVectorRenders::ColorDeTexto(colours.at(s))) : QColor(Qt::white);
        m_swatches[s]->update();
    }
}

// With several polygons selected, the panel shows the values of the lowest one in the list, as
// each overwrites the one before.
void TDlgVectorRendersEdit::fillPolygonPanel()
{
    m_filling = true;
    for (int r : selectedRows()) {
        const QStringList f = TxtMacro->item(r)->text().split(u':');
        if (f.value(0).trimmed().toUpper() != QLatin1String("P"))
            continue;
        CbxLineasIndependientes->setChecked(f.value(1) == QLatin1String("1"));
        TxtGrosorDeLinea->setText(f.value(2));
    }
    m_filling = false;
}

void TDlgVectorRendersEdit::SetLineasIndependientes(bool on)
{
    m_filling = true;
    CbxLineasIndependientes->setChecked(on);
    m_filling = false;
    for (int r : selectedRows())
        TxtMacro->item(r)->setText(PolygonIndependent(TxtMacro->item(r)->text(), on));
    // Linea is a copy of the row's fields. Left stale, the next commitLinea would join the old
    // fields and undo this change.
    if (IxLinea >= 0)
        Linea = TxtMacro->item(IxLinea)->text().split(u':');
    AplicaCambios(true);
}

void TDlgVectorRendersEdit::SetGrosorDeLinea(const QString& width)
{
    // Setting the text moves the cursor to the end, so it is skipped when the box already holds
    // this width, as while the user types in it.
    if (TxtGrosorDeLinea->text() != width) {
        m_filling = true;
        TxtGrosorDeLinea->setText(width);
        m_filling = false;
    }
    for (int r : selectedRows())
        TxtMacro->item(r)->setText(PolygonWidth(TxtMacro->item(r)->text(), width));
    if (IxLinea >= 0)
        Linea = TxtMacro->item(IxLinea)->text().split(u':');
    // True because the new texts are in the list's rows, not yet in MacrosDelIconoActual.
    AplicaCambios(true);
}

#endif
