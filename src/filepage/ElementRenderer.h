#pragma once
// The element renderer of the file page (`GenEndDrag`): one call draws an
// element's bitmap in one of three passes, 2 (load: sheets reload their
// data), 1 (measure: the body is laid out with the same cursor moves as when
// painting, nothing is drawn and the element's height is set) and 0 (paint).
// Every pass runs the same layout through one drawing cursor and its text
// primitives, so the height measured in pass 1 is exactly what pass 0
// draws. The title band, the text and help bodies with their markup, the
// closing steps, the frame of the hot zone under the mouse and the
// developer's paint-counter frame are drawn here; bodies that have no
// painter yet keep the page's plain frame.

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class Canvas;
struct PageElement;
struct SheetEnv;
struct DataTableEnv;

// The drawing cursor of one render call and its text primitives. Text is
// drawn only in pass 0; the cursor moves the same way in every pass.
class TextCursor
{
public:
    TextCursor(Canvas& canvas, int pass);

    Canvas& canvas;
    int pass;
    int X = 0;
    int Y = 0;
    int Right = 0;   // the right limit: the width - 1
    int Bottom = 0;  // the height - 1
    // Column widths of the table-like sheets, index from 1 (0 unused).
    std::vector<int> columnas;

    QColor colorTexto = QColor(0x75, 0x7A, 0xBF); // the painted-text colour
    QColor colorPagina = Qt::white;
    QColor colorEstado;                           // the patient state's colour
    int escala = 1;                               // the chart scale factor
    // Translation of the renderer's own texts (adds missing keys).
    std::function<QString(const QString&)> tra;
    // The value of a "[name]" variable of a marked-up text.
    std::function<QString(const QString&)> variable;

    int EscalaPixeles(int pixels) const { return pixels * (escala > 0 ? escala : 1); }
    void setFontSize(int size);
    // X := 5; Y grows by the height of "Abc" in the current font times factor.
    void NuevaLinea(double factor);
    // One "caption: value" pair in a flowing line; option "S" shows an empty
    // value. A value wider than the rest of the line is cut with "...".
    void EscribeCampo(const QString& caption, const QString& value, const QString& options = QString());
    // A caption at the cursor, the value right-aligned on the same line;
    // option "T": a title line in size 12 followed by a new line.
    void EscribeLinea(const QString& caption, const QString& value, const QString& options = QString());
    void AnchoColumna(int n, const QString& sample);
    // A text in column n ("C" centred, "D" right-aligned, "T" a title cell:
    // black, or red when it starts with "-"). A text wider than its column
    // wraps at its spaces onto the lines below (the next row starts under
    // the row's tallest cell); a word wider than the column is cut with "...".
    void EscribeCelda(int n, const QString& text, const QString& options = QString());
    // The lines the current row's cells take so far (1 but for wrapped ones).
    int LineasDeLaFila() const { return m_lineasDeMas + 1; }
    // A free text in at most four wrapped lines, then "(... y N carácteres
    // mas.)" in grey.
    void EscribeParrafo(const QString& text, const QString& options = QString());
    // A marked-up text (tags <b> <r> <br> <mbr> <sf> and their ends,
    // variables in square brackets).
    void EscribeHTML(const QString& text);
    // The mark of a sheet without content: "<vacio>" (translated) on the
    // title line, right-aligned before the sheet's edit and "+" buttons.
    void EscribeVacio(int anchoBotonEditar, int anchoBotonMas);
    // The text broken at its spaces into lines at most `room` pixels wide in
    // the current font (a word wider than that alone on its line).
    QStringList wrapToWidth(const QString& text, int room) const;
    // The text as it fits `room`: whole, or cut with "..." (a cut one is told
    // to the watcher of cut texts when painted).
    QString cutToWidth(QString text, int room) const;

private:
    void draw(const QString& text, const QColor& colour);
    int width(const QString& text) const;

    // The lines the cells of the current row wrapped onto below its first.
    int m_lineasDeMas = 0;
};

// What the page gives the renderer for one call.
struct RenderEnv
{
    QColor colorTexto = QColor(0x75, 0x7A, 0xBF);
    QColor colorPagina = Qt::white;
    int estadoPaciente = 0;          // item "Estado" of the patient card
    int escala = 1;                  // `FactorDeEscalaDeGráficos`
    bool esInBody = false;
    // The report picture being painted (`GraficoEnInforme`); empty on the page.
    QString graficoEnInforme;
    // The hot zone under the mouse when it belongs to this element and no
    // eased scroll runs; null otherwise.
    QRect zona;
    QRect zonaExtra;
    // The developer's paint-counter frame ("Debug" and "Rojo").
    bool marcoDepuracion = false;
    // The element title's display text (the field names of the analysers),
    // translated without adding keys.
    std::function<QString(const QString&)> titulo;
    // Translation that adds missing keys: key, default.
    std::function<QString(const QString&, const QString&)> tra;
    // The chart painter for "Tipo=Gráfico" elements (not "Clase=Lineas"),
    // run in passes 2 and 0 with the title band's height and the title's
    // end, over the chart area's plain frame.
    std::function<void(PageElement&, Canvas&, int pass, int topMargin, int pxFinalTitulo)> grafico;
    // The value of a variable, for the element being rendered.
    std::function<QString(const QString& name, const QString& element)> variable;
    // The line-chart painter for "Clase=Lineas" elements, run in pass 0 on
    // the whole bitmap (its margins keep clear of the title).
    std::function<void(PageElement&, Canvas&)> graficoLineas;
    // The data of the text sheets (management, plan, exercise, typology);
    // null: their bodies stay empty.
    const SheetEnv* hojas = nullptr;
    // The data table of "Tipo=TablaDeDatos" elements; null: nothing drawn.
    const DataTableEnv* tablaDeDatos = nullptr;
};

// True for the elements whose body this renderer draws: the text and help
// elements ("Tipo" is "Texto" or "Ayuda").
bool IsTextElement(const PageElement& element);
// The data-table elements ("Tipo" is "TablaDeDatos").
bool IsDataTableElement(const PageElement& element);
// The chart elements ("Tipo" is "Gráfico" in any case).
bool IsChartElement(const PageElement& element);

// The value of a "HTML" label line and all the lines after it, line breaks
// removed (its continuation lines start with a space).
QString ValorHTML(const PageElement& element);

// One pass of the renderer over the element's bitmap (a canvas of the
// element's size). Pass 1 sets the element's height (at least 23) and its
// maximum height (three times it); returns the top margin (the title
// band's height, 0 without a title).
int GenEndDrag(PageElement& element, Canvas& canvas, int pass, const RenderEnv& env);

// The report pictures painted without their title band.
bool IsUntitledReportPicture(const QString& name);
