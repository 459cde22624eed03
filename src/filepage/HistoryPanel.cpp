/*
 * Turns a patient's stored records into a scrollable, painted list and carries out what a user may
 * do with an entry. Rows are copied out of the data set, filtered, grouped under relative-date
 * headings and painted from top to bottom. Painting also yields the hot zones that the hit test
 * later searches, so a zone index is only meaningful for the paint that produced it. The menu and
 * attachment functions work from a record's text, whose items hold its kind, file name and closing
 * date. Renaming an attachment touches both the files and the record store, and its steps are
 * ordered so that a failure leaves the old file in place.
 */
#include "filepage/HistoryPanel.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CutTexts.h"
#include "platform/dataset/DataSet.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// The row spacing and the fades depend on it.
int RoundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

// The result includes the dot. A dot before the last separator belongs to a folder, so "a.b\c" has
// no extension; with neither dot nor separator both indexes are -1 and the result is empty.
QString Extension(const QString& name)
{
    const int dot = name.lastIndexOf(u'.');
    const int sep = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    return dot > sep ? name.mid(dot) : QString();
}

QString WithExtension(const QString& name, const QString& ext)
{
    const QString old = Extension(name);
    return name.left(name.size() - old.size()) + ext;
}

// The text is translated while it still holds "%d", so the translation key is the same for every
// number.
QString Numbered(const TraFunction& tra, const char* text, int n)
{
    QString s = tra(QString::fromUtf8(text));
    return s.replace(QStringLiteral("%d"), QString::number(n));
}

} // namespace

QString HistoryHeading(TDateTime record, TDateTime today, const TraFunction& tra)
{
    // Dropping the time of day makes the difference whole days, so the comparisons with 1 below
    // are exact.
    const double d = std::floor(record);
    const double t = std::floor(today);
    if (d == t)
        return tra(QStringLiteral("Hoy"));
    const double days = std::fabs(d - t);
    const int n = int(days / 7);
    // 30.4375 is 365.25 / 12, the mean month. 30 days back is still 0 months and reads as 4 weeks;
    // 45 days give 1 month; 400 days give 13, so 1 year and 1 month.
    const int months = int(days / 30.4375);
    const int y = months / 12;
    const int m = months % 12;
    if (d < t) {
        if (days == 1)
            return tra(QStringLiteral("Ayer"));
        // Weeks are counted by distance, not by calendar: 2 to 6 days back is "Esta Semana" even
        // across a weekend.
        if (y == 0 && m == 0)
            return n == 0 ? tra(QStringLiteral("Esta Semana"))
                   : n == 1 ? tra(QStringLiteral("Hace 1 semana"))
                            : Numbered(tra, "Hace %d semanas", n);
        if (y == 0)
            return m == 1 ? tra(QStringLiteral("Hace 1 mes")) : Numbered(tra, "Hace %d meses", m);
        if (y == 1)
            return m == 0   ? tra(QString::fromUtf8("Hace 1 año"))
                   : m == 1 ? tra(QString::fromUtf8("Hace 1 año y 1 mes"))
                            : Numbered(tra, "Hace 1 año y %d meses", m);
        // From two years on the odd months are dropped: 1000 days are 32 months, shown as 2 years.
        return Numbered(tra, "Hace unos %d años", y);
    }
    if (days == 1)
        return tra(QString::fromUtf8("Mañana"));
    if (y == 0 && m == 0)
        return n == 0 ? tra(QStringLiteral("Esta Semana"))
               : n == 1 ? tra(QStringLiteral("Proxima semana"))
                        : Numbered(tra, "Dentro de %d semanas", n);
    // Further ahead than the month the headings had: months, then years.
    if (y == 0)
        return m == 1 ? tra(QStringLiteral("Dentro de 1 mes")) : Numbered(tra, "Dentro de %d meses", m);
    return y == 1 ? tra(QString::fromUtf8("Dentro de 1 año")) : Numbered(tra, "Dentro de %d años", y);
}

bool HistoryRowListed(const QString& tabla, TDateTime fecha)
{
    // Needs its own test: an empty kind would become ".." below, which the list does not contain,
    // and the row would be listed.
    if (tabla.isEmpty())
        return false;
    // The dots on both sides make whole names match, so a kind that is merely part of a listed
    // name is not filtered out.
    if (QStringLiteral(".Ejercicios.Encuesta.").contains(u'.' + tabla + u'.'))
        return false;
    return fecha != 0 && fecha <= DateTimeRange::Max - 100;
}

QString HistoryIconName(const QString& tabla, const QString& file)
{
    QString name = tabla;
    if (tabla == QStringLiteral("Fichero")) {
        const QString ext = Extension(file).toUpper();
        // Without the empty test a file with no extension would search for "." alone, find it, and
        // get the picture icon.
        if (!ext.isEmpty() && QStringLiteral(".JPG.JPEG.BMP.PNG.").contains(ext + u'.'))
            name = QStringLiteral("Corvista");
        else if (ext == QStringLiteral(".VM11D"))
            name = QStringLiteral("Dieta_Velmora");
        else
            name = QStringLiteral("Adjuntos");
    }
    // Just the part before the first semicolon names the icon.
    if (const int semi = name.indexOf(u';'); semi >= 0)
        name = name.left(semi);
    // Kinds whose icon has another name, often an accented one, hence the UTF-8 decoding. A kind
    // not found here is its own icon name.
    static const std::pair<const char*, const char*> names[] = {
        {"PesoIdeal", "Control_De_Peso"},        {"BioImpedancia", "Composición_Corporal"},
        {"Valores", "Valores_De_Control"},       {"Percentiles", "Percentiles_Pediátricos"},
        {"PlanDeObjetivos", "Plan_De_Objetivos"}, {"Antropometria", "Antropometría"},
        {"Riesgo", "Riesgo"},                     {"PlanEjercicios", "Ejercicio"},
    };
    for (const auto& [from, to] : names)
        if (name == QLatin1String(from))
            return QString::fromUtf8(to);
    return name;
}

QString CutToWidth(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    QString s = text;
    // The dots are measured together with the text, since they take room too. If not even the dots
    // fit, the loop ends on an empty text and the result is "..." alone, wider than asked.
    while (!s.isEmpty() && measure(s + QStringLiteral("...")) > width)
        s.chop(1);
    return s + QStringLiteral("...");
}

QStringList WrapToWidth(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure)
{
    // A text returned here keeps its spaces as they are; one that is wrapped loses repeated,
    // leading and trailing spaces in the split.
    if (measure(text) <= width || !text.contains(u' '))
        return {text};
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // A word that opens a line is taken whatever its width, which avoids empty lines; the
        // painter cuts it afterwards. At 10 units and one per letter, "aaa bbbb ccccc" breaks
        // before "ccccc", as 14 exceeds 10.
        if (!line.isEmpty() && measure(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // A text of nothing but spaces leaves no words; one empty line is still returned, because the
    // painter derives the row height from the line count minus one.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

int Zonas_FindByXY(const std::vector<HistoryZone>& zonas, int& zonaBajoElRaton, int x, int y)
{
    if (zonas.empty())
        return -1;
    if (zonaBajoElRaton >= int(zonas.size()))
        zonaBajoElRaton = -1;
    const auto contains = [x, y](const QRect& r) {
        // Both edges count as inside, matching QRect, whose right and bottom are the last pixels
        // it covers.
        return r.left() <= x && x <= r.right() && r.top() <= y && y <= r.bottom();
    };
    // Asked first so that the choice does not jump to another zone where two overlap.
    if (zonaBajoElRaton >= 0 && contains(zonas[size_t(zonaBajoElRaton)].Rect))
        return zonaBajoElRaton;
    for (int i = int(zonas.size()) - 1; i >= 0; --i)
        if (contains(zonas[size_t(i)].Rect))
            return i;
    return -1;
}

int LimitOffsetVertical(int offset)
{
    return std::clamp(offset, -99999, 0);
}

// Row 0 gives 25 * 10.2 = 255, row 12 gives 132.6 and so 133, row 25 gives 0; the clamp covers
// rows outside that range.
int FadeOpacity(int i)
{
    return std::clamp(RoundHalfEven((25 - i) * 10.2), 0, 255);
}

std::vector<HistoryRow> HistoryRowsOf(const dataset::DataSet& registros)
{
    std::vector<HistoryRow> rows;
    if (!registros.active())
        return rows;
    // The walk and the index change are made on a clone, so `registros` itself, taken const, is
    // not the one being moved.
    dataset::DataSet c;
    c.cloneCursor(registros);
    c.setIndexName(QString()); // the order the rows were added in
    rows.reserve(size_t(c.recordCount()));
    for (c.first(); !c.eof(); c.next())
        rows.push_back({c.fieldByName(u"LineId").asInteger(), c.fieldByName(u"Tabla").asString(),
                        c.fieldByName(u"Texto").asString(), c.fieldByName(u"Fecha").asDateTime(),
                        c.fieldByName(u"Campos").asString()});
    return rows;
}

// A running y places headings and rows. Rows out of view still advance it and still get a zone, so
// zone indexes and the scroll range do not depend on the scroll position.
HistoryPaintResult PintarHistorico(Canvas& canvas, const HistoryPaintInput& in)
{
    HistoryPaintResult out;
    const QSize size = canvas.size();
    const int w = size.width();
    const int h = size.height();
    if (in.fondoImagen.isNull())
        canvas.clear(in.fondo);
    else
        canvas.drawImage(QPointF(in.fondoOffset), in.fondoImagen);
    if (!in.rows)
        return out;
    const TraFunction tra = in.tra ? in.tra : TraFunction([](const QString& s) { return s; });
    const auto measure = [&canvas](const QString& s) { return canvas.textWidth(s); };

    // A top margin of twice the height of the panel's word in a larger font.
    QFont big = in.font;
    big.setPointSize(12);
    canvas.setFont(big);
    (void)tra(QString::fromUtf8("Histórico"));
    int y = in.offsetVertical + 5 + 2 * int(canvas.textHeight());
    // The list font must be back before the line height is read: every measure and step below is
    // based on it.
    canvas.setFont(in.font);
    const int lineH = int(canvas.textHeight());
    const int s = lineH + 4; // icon size
    QString heading;
    // Many rows share a caption and a day: their widths and headings are
    // worked out once per paint.
    struct Corte
    {
        QStringList lineas;  // as painted
        QStringList enteras; // as wrapped, before a too wide word was cut
        int ancho = 0;       // the widest painted line's width
    };
    QHash<QString, Corte> cortes; // by caption
    double diaAnterior = -1;
    QString headAnterior;
    const QString del = tra(QStringLiteral("del"));
    const QString aLas = tra(QStringLiteral("a las"));
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    for (const HistoryRow& row : *in.rows) {
        if (!HistoryRowListed(row.tabla, row.fecha))
            continue;
        // Rows out of view need no drawing, only their place.
        const bool visible = y > -3 * lineH && y < h + 3 * lineH;
        const double dia = std::floor(row.fecha);
        if (dia != diaAnterior) {
            diaAnterior = dia;
            headAnterior = HistoryHeading(row.fecha, in.today, tra);
        }
        // Texts are compared, not days, so different days that both read "Hace 2 semanas" share
        // one heading. Rows are not sorted here; a heading can come back if the dates do not run
        // in order.
        if (headAnterior != heading) {
            heading = headAnterior;
            y += lineH / 2;
            const QString capitals = UpperStr(heading);
            const QString shown = CutToWidth(capitals, w - 15, measure);
            // Tested anew, as y has moved since `visible` was worked out.
            if (y > -2 * lineH && y < h + lineH) {
                if (shown != capitals)
                    NoteCutText(capitals, shown);
                canvas.drawText(QPointF(5, y), shown, in.colorTitulo);
            }
            out.headings << shown;
            y += RoundHalfEven(1.3 * lineH);
        }
        // A caption wider than the panel wraps at its spaces onto the lines
        // below; only a single word wider than the panel is cut.
        auto corte = cortes.constFind(row.texto);
        if (corte == cortes.constEnd()) {
            Corte nuevo;
            // Captions start at s + 13, so this limit leaves 2 pixels free at the right edge. Font
            // and width stay fixed during a paint, which is what makes the caption alone a
            // sufficient cache key.
            nuevo.enteras = WrapToWidth(row.texto, w - s - 15, measure);
            for (const QString& line : nuevo.enteras) {
                nuevo.lineas << CutToWidth(line, w - s - 15, measure);
                nuevo.ancho = std::max(nuevo.ancho, int(canvas.textWidth(nuevo.lineas.back())));
            }
            corte = cortes.insert(row.texto, nuevo);
        }
        const QStringList& lineas = corte->lineas;
        // The height added by the lines after the first; 0 for a caption on one line.
        const int alto = (int(lineas.size()) - 1) * lineH;
        if (visible) {
            if (in.icon) {
                const QString file = row.tabla == QStringLiteral("Fichero")
                                         ? GetRegStr(row.campos, QStringLiteral("File"))
                                         : QString();
                // With a line height of 16, s is 20: the square covers x 5 to 32 and the caption
                // starts at 33.
                in.icon(canvas, HistoryIconName(row.tabla, file), QRect(5, y - 4, s + 8, s + 8));
            }
            for (int k = 0; k < lineas.size(); ++k) {
                if (lineas[k] != corte->enteras[k])
                    NoteCutText(corte->enteras[k], lineas[k]);
                canvas.drawText(QPointF(s + 13, y + 1 + k * lineH), lineas[k], in.colorTexto);
            }
        }
        HistoryZone z;
        z.Rect = QRect(QPoint(7, y - 1), QPoint(corte->ancho + s + 16, y + lineH + 5 + alto)).normalized();
        z.RegId = row.lineId;
        z.Fecha = row.fecha;
        int yy = 0, mo = 0, dd = 0, hh = 0, mi = 0, ss = 0, ms = 0;
        DecodeDate(row.fecha, yy, mo, dd);
        DecodeTime(row.fecha, hh, mi, ss, ms);
        // The hint takes the caption from the row, not from the painted lines, so a cut caption
        // can be read in full there.
        z.Texto = row.texto + u'\n' + del + u' ' + two(dd) + u'/' + two(mo) + u'/' + QString::number(yy) + u' ' + aLas
                  + u' ' + two(hh) + u':' + two(mi);
        out.zonas.push_back(std::move(z));
        // `alto` must be part of the step or the next row would overlap the wrapped lines. At line
        // height 16 one line takes 27 pixels and three take 59.
        y += RoundHalfEven(1.7 * lineH) + alto;
    }
    // Subtracting the offset cancels the scrolling: a list ending at 900 with offset -100 in a
    // height of 600 gives 435, as it does ending at 1000 with offset 0. It is negative when the
    // list fits with room to spare.
    out.maxOffsetVertical = y - in.offsetVertical - h + 35;

    // Fades at the edges that hide more of the list.
    const auto fadeRow = [&](int row, int alpha) {
        QColor c = in.fondo;
        c.setAlpha(alpha);
        canvas.fillRect(QRectF(0, row, w, 1), c);
    };
    if (in.offsetVertical < 0) {
        out.fadeTop = true;
        for (int r = 0; r < 6; ++r)
            fadeRow(r, 255);
        for (int i = 0; i < 26; ++i)
            fadeRow(6 + i, FadeOpacity(i));
    }
    // y is now where a further row would start. The six opaque rows are h - 1 to h - 6, and the
    // fade runs upwards from h - 7 to h - 32.
    if (y > h - 5) {
        out.fadeBottom = true;
        for (int r = 0; r < 6; ++r)
            fadeRow(h - 1 - r, 255);
        for (int i = 0; i < 26; ++i)
            fadeRow(h - 7 - i, FadeOpacity(i));
    }
    // The index comes from the caller and may stem from a longer list, hence the upper bound.
    if (in.zonaBajoElRaton >= 0 && in.zonaBajoElRaton < int(out.zonas.size())) {
        const QRect r = out.zonas[size_t(in.zonaBajoElRaton)].Rect.adjusted(-1, -1, 1, 1);
        // The half pixel puts the one-pixel pen on pixel centres, so the line is not spread over
        // two pixels.
        canvas.strokeRect(QRectF(r).adjusted(0.5, 0.5, 0.5, 0.5), QPen(in.colorResalte, 1));
    }
    return out;
}

HistoryMenuState HistoryMenu(const QString& reg, bool debug)
{
    HistoryMenuState st;
    const bool fichero = GetRegStr(reg, QStringLiteral("Tabla")).compare(QStringLiteral("Fichero"), Qt::CaseInsensitive) == 0;
    // A closing date other than 0 means the record is closed, which disables both renaming and
    // deleting.
    const bool abierto = GetRegFloatLib(reg, QStringLiteral("FechaDeCierre")) == 0;
    st.renameVisible = fichero;
    st.renameEnabled = abierto;
    // Diet files (.VM11D) are attachments as well and can be renamed, but neither opening nor
    // showing in the folder is offered for them.
    st.verVisible = fichero
                    && Extension(GetRegStr(reg, QStringLiteral("File"))).compare(QStringLiteral(".VM11D"), Qt::CaseInsensitive) != 0;
    st.abrirVisible = st.verVisible;
    st.cambiarFechaVisible = debug;
    st.eliminarEnabled = abierto;
    return st;
}

AttachmentAccess AttachmentAccessOf(const QString& file)
{
    // The name is checked before its extension, so a refused name is never classified as something
    // to open or show.
    if (!RecordFacade::IsPlainDataFileName(file) || RecordFacade::IsStoreFileName(file))
        return AttachmentAccess::Refused;
    static const QStringList runnable = {
        QStringLiteral(".EXE"), QStringLiteral(".COM"), QStringLiteral(".BAT"), QStringLiteral(".CMD"),
        QStringLiteral(".PS1"), QStringLiteral(".VBS"), QStringLiteral(".VBE"), QStringLiteral(".JS"),
        QStringLiteral(".JSE"), QStringLiteral(".WSF"), QStringLiteral(".WSH"), QStringLiteral(".MSI"),
        QStringLiteral(".SCR"), QStringLiteral(".PIF"), QStringLiteral(".LNK"), QStringLiteral(".HTA"),
        QStringLiteral(".CPL"), QStringLiteral(".JAR"), QStringLiteral(".SH"),  QStringLiteral(".DESKTOP"),
        QStringLiteral(".APPIMAGE"), QStringLiteral(".PY"), QStringLiteral(".PL"), QStringLiteral(".REG")};
    // The last extension decides, in upper case: "a.pdf.exe" counts as ".EXE" and is only shown.
    return runnable.contains(Extension(file).toUpper()) ? AttachmentAccess::ShowOnly : AttachmentAccess::Open;
}

QString NuevoNombreDeAdjunto(const QString& answer, const QString& oldName)
{
    const QString name = CleanFileName(answer.trimmed(), QChar(0)).trimmed();
    // Checked before the extension is added; afterwards the name would be at least ".pdf" and the
    // caller could not tell that it is blank.
    if (name.isEmpty())
        return QString();
    // A typed extension is replaced: "informe.doc" for an old "scan.pdf" becomes "informe.pdf", so
    // a rename cannot change the file type.
    return WithExtension(name, Extension(oldName));
}

RenameResult RenombrarAdjunto(RecordFacade& facade, DataFolderFilesHook& files, const QString& id,
                              const QString& answer, const TraFunction& tra)
{
    QString reg = facade.GetReg(id);
    if (reg.isEmpty())
        return RenameResult::NotFound;
    const QString oldName = GetRegStr(reg, QStringLiteral("Nombre"));
    const QString newName = NuevoNombreDeAdjunto(answer, oldName);
    // Raised before any file or record is touched.
    if (newName.isEmpty())
        throw AppError(tra(QStringLiteral("El nombre del fichero no puede estar en blanco")));
    // Only plain names of the data folder are read, written or deleted.
    if (!RecordFacade::IsPlainDataFileName(oldName) || !RecordFacade::IsPlainDataFileName(newName)
        || RecordFacade::IsStoreFileName(newName))
        return RenameResult::Refused;
    const QString patientId = QString::number(facade.IdPacienteActual());
    const QString base = facade.GetPathAdjuntosWID(patientId);
    // An existing file is not overwritten. Answering with the current name ends here too, as long
    // as the old file is present.
    if (files.fileExists(base + newName, false))
        return RenameResult::InUse;
    QByteArray bytes;
    if (!files.cargaFicheroBytes(base + oldName, bytes))
        return RenameResult::ReadFailed;
    try {
        files.grabaFicheroBytes(base + newName, bytes);
    } catch (const Q11Error&) {
        return RenameResult::WriteFailed;
    }
    // These three items must change together: the listed caption, the plain name, and the name
    // prefixed with the patient id. So far only the local text changes; the store sees it at
    // PostReg.
    SetRegStrLib(reg, QStringLiteral("Texto"), newName);
    SetRegStrLib(reg, QStringLiteral("Nombre"), newName);
    SetRegStrLib(reg, QStringLiteral("File"), patientId + u'_' + newName);
    bool posted = false;
    // A thrown error and a false result are treated alike, so the new copy is removed in both
    // cases.
    try {
        posted = facade.PostReg(id, reg);
    } catch (const Q11Error&) {
        posted = false;
    }
    if (!posted) {
        // The record still names the old file: the copy would be an orphan.
        files.deleteFile(base + newName);
        return RenameResult::PostFailed;
    }
    facade.CargarPacienteID(patientId, true);
    // The old file goes last, once the posted record names the new one.
    files.deleteFile(base + oldName);
    if (Extension(oldName).compare(QStringLiteral(".VM11D"), Qt::CaseInsensitive) == 0) {
        // Built from the old name, since that is what the web copy was called. It is emptied only
        // if it exists but registered either way.
        const QString web = QStringLiteral("Menzora\\") + patientId + u'_' + WithExtension(oldName, QStringLiteral(".VM11W"));
        if (files.fileExists(web, false))
            files.grabaFicheroBytes(web, QByteArray());
        facade.RegistrarFicheroParaSincro(web);
    }
    return RenameResult::Done;
}
