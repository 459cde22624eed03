#pragma once
// The rules of the record editor's body-composition section
// (`PnlBioimpedancia`) apart from its widgets: the model menu and the model
// ordinal of its text, the muscle index of a typed physiological state, when
// a reading's height goes to the patient card, the sample lines of the
// simulated readings, and the section's value grid (`GrdBioImpedancia`): its
// rows for a stored record and for manual entry, the saved row positions,
// the commit of one typed cell followed by the derivations, the row moves and
// the drawing of one cell. The grid's rows are those of the control-values
// grid (ControlValuesGrid::Row: caption, item, type, value, unit).

#include "patients/ControlValuesGrid.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Canvas;

namespace Bioimpedancia {

using Tra = std::function<QString(const QString&)>;
using Row = ControlValuesGrid::Row;

inline constexpr int kHelpContext = 1031;
// The INI section of the saved row positions.
inline constexpr const char* kOrdenSection = "DlgEditComun_GrdBioImpedancia";
// The pause after a move before the mark clears.
inline constexpr int kMovePauseMs = 100;

// The model menu of a new record: the entries for an analyser reading or for
// manual entry, in their order ("Otros" and "Otros Segmental" translated).
QStringList ModelMenu(bool manual, const Tra& tra);

// `StrTipoTanita` and `EsOtrosSegmental` of the model chosen.
struct ModelChoice
{
    QString StrTipoTanita;
    bool EsOtrosSegmental = false;
};
ModelChoice ChoiceOfMenuText(const QString& chosen, bool manual, const Tra& tra);

// The analyser model of a model text by the ordered tests (a later match
// replacing an earlier one); `keep` when none matches.
tTipoTanita ModelOfText(const QString& strTipoTanita, tTipoTanita keep);

// `IndiceMuscular` of an `EstadoFisiologico` text: 4 when the text occurs in
// "147", 12 in "258", 20 in "369" (the later test replacing); 0 for none.
int IndiceMuscularDeEstado(const QString& estado);

// Whether the record's height (its text) goes to the patient card: 100 to
// 230 cm and a text other than the card's.
bool AlturaParaLaFicha(const QString& alturaRegistro, const QString& alturaFicha);

// The fixed sample result line of a model, laid out as the analyser sends
// it; empty for a model without one.
QString GetTanitaVirtual(tTipoTanita tt);

// The grid's rows after the headings. A stored record: "Fecha", then every
// catalogue entry (in catalogue order) whose item reads as an amount other
// than 0, shown with the entry's picture and translated unit.
QList<Row> FilasDeRegistro(const QString& reg, const std::vector<tCamposTanita>& catalogue, const Tra& tra);
// Manual entry: the fixed rows for the model text, each with the record's
// current text of its item.
QList<Row> FilasManuales(const QString& reg, const QString& strTipoTanita, bool esOtrosSegmental,
                         const std::vector<tCamposTanita>& catalogue, const Tra& tra);

// `AñadeFila`: adds a row to `rows` (table row i is grid row i + 1) at its
// saved grid position when that lies before the row being added, else at
// the end.
void AnadeFila(QList<Row>& rows, const Row& row, int savedPosition);
// The rows in their order once each was added with its saved position.
QList<Row> ColocaFilas(const QList<Row>& inOrder, const std::function<int(const QString& item)>& savedPosition);

// The typed text of grid row `gridRow` accepted: only that item is written
// (ControlValuesGrid::WriteCell), the derivations run and every row shows
// the record's values again.
void CommitCell(QString& reg, QList<Row>& rows, int gridRow, const QString& text, const BioPatient& patient);
// Every row's value from the record: date rows "dd/mm/yy hh:nn", the others
// the item's text as stored.
void RefrescaValores(QList<Row>& rows, const QString& reg);

// Moves: the date row (grid row 1) is neither marked nor moved.
bool SePuedeMarcar(int gridRow);
// Moves the row at grid row `from` to grid row `to`, the rows between
// shifting one place toward the place it left.
void MueveFila(QList<Row>& rows, int from, int to);
// `GuardaOrdenDeFilas`: (item, grid row) of every row from grid row 2 on.
QList<QPair<QString, int>> OrdenDeFilas(const QList<Row>& rows);

// The grid copied as tab-separated lines: the headings, then caption, value
// and unit of each row.
QString TextoCopiado(const QStringList& headings, const QList<Row>& rows);

// One cell of the grid (`GrdBioImpedanciaDrawCell`, shared by the
// control-values grid): the first "|" field of the cell's text, a number
// redrawn "#,##0.##", placed 2 pixels below the top: headings centred,
// values with their decimal comma at a fixed place from the right edge,
// units left, captions right.
struct CellLook
{
    QRectF rect;
    QString text;
    int row = 0;
    int col = 0;
    bool marked = false;   // the row marked for moving
    bool selected = false; // the current cell
    QFont font;
    QColor grid = Qt::white;
    QColor fixed = QColor(240, 240, 240);
    QColor selection = QColor(0, 120, 215);
    QColor text_ = Qt::black;
};
void PaintCell(Canvas& canvas, const CellLook& look);
// The x of the drawn text's left edge for a cell (what PaintCell uses).
qreal CellTextLeft(const Canvas& canvas, const CellLook& look, const QString& shown);
// The text PaintCell draws for a cell's text.
QString ShownText(const QString& cellText);

} // namespace Bioimpedancia
