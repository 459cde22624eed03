/*
 * Turns four comma-separated texts into the typed rows the percentile charts read. A shared parser
 * splits a text into header and rows, and `FromCsv` then finds its columns by header name, so
 * column order in a file is free. The four tables are built independently: one that lacks a key
 * column stays empty while the others still load. `Shipped` feeds the embedded texts through the
 * same path and keeps the result for the life of the program.
 */
#include "charts/LineChartReference.h"

#include "core/NumberText.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

// Stays at global scope because Qt's `Q_INIT_RESOURCE` does not work inside a namespace.
static void InitLineChartResources()
{
    Q_INIT_RESOURCE(LineChartReference);
}

namespace {

// Rows are stored only when they have as many cells as the header, so an index from `column` that
// is not -1 is valid in each row.
struct CsvTable
{
    QStringList header;
    std::vector<QStringList> rows;
    int column(const QString& name) const { return int(header.indexOf(name)); }
};

// There is no quoting: a comma always separates cells. Trimming also removes the carriage return
// of Windows line ends.
CsvTable ParseCsv(const QString& text)
{
    CsvTable table;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList cells = line.split(u',');
        for (QString& cell : cells)
            cell = cell.trimmed();
        // Splitting yields at least one cell, so the header is filled by the first line that gets
        // here and later lines are data. Empty cells count: "1,5,," has four.
        if (table.header.isEmpty())
            table.header = cells;
        else if (cells.size() == table.header.size())
            table.rows.push_back(cells);
    }
    return table;
}

// A number written with a decimal point; false when the cell is empty or
// not a number.
bool Number(const QString& cell, double& value)
{
    bool ok = false;
    value = cell.toDouble(&ok);
    return ok && !cell.isEmpty();
}

// A file that can't be opened gives an empty text, which parses to no header and so ends as an
// empty table rather than an error.
QString ReadResource(const QString& name)
{
    QFile file(QStringLiteral(":/charts/reference/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

const std::vector<int>& GrowthAges()
{
    static const std::vector<int> ages = [] {
        std::vector<int> a{0, 3, 6, 9, 12};
        for (int m = 18; m <= 216; m += 6)
            a.push_back(m);
        return a;
    }();
    return ages;
}

// The order of the arguments matters: (12, 18) is true, while (18, 12) and (12, 24) are false. An
// age off the grid has no neighbour, nor has 216 as the first argument, hence the end test before
// the dereference.
bool GrowthAgesAdjacent(int mesesA, int mesesB)
{
    const std::vector<int>& ages = GrowthAges();
    const auto it = std::find(ages.begin(), ages.end(), mesesA);
    return it != ages.end() && it + 1 != ages.end() && *(it + 1) == mesesB;
}

LineChartReferences LineChartReferences::FromCsv(const QString& growth, const QString& bodyFat,
                                                 const QString& muscle, const QString& legMuscle)
{
    LineChartReferences r;

    const CsvTable g = ParseCsv(growth);
    const int gTipo = g.column(QStringLiteral("IdTipo"));
    const int gSexo = g.column(QStringLiteral("IdSexo"));
    const int gMeses = g.column(QStringLiteral("Meses"));
    if (gTipo >= 0 && gSexo >= 0 && gMeses >= 0) {
        for (const QStringList& cells : g.rows) {
            GrowthRow row;
            double tipo = 0, sexo = 0, meses = 0;
            // Without its three keys a row can't be placed, so it is dropped whole.
            if (!Number(cells[gTipo], tipo) || !Number(cells[gSexo], sexo) || !Number(cells[gMeses], meses))
                continue;
            row.tipo = int(tipo);
            row.sexo = int(sexo);
            row.meses = int(meses);
            // Each remaining column goes in under its header name. A blank or non-numeric cell is
            // not inserted, which lets a reader tell a missing value from a real 0.
            for (int c = 0; c < int(g.header.size()); ++c) {
                double v = 0;
                if (c != gTipo && c != gSexo && c != gMeses && Number(cells[c], v))
                    row.values.insert(g.header[c], v);
            }
            r.growth.push_back(row);
        }
        // Puts the ages of one type and sex next to each other in rising order; rows with equal
        // keys keep their file order.
        std::stable_sort(r.growth.begin(), r.growth.end(), [](const GrowthRow& a, const GrowthRow& b) {
            if (a.tipo != b.tipo)
                return a.tipo < b.tipo;
            if (a.sexo != b.sexo)
                return a.sexo < b.sexo;
            return a.meses < b.meses;
        });
    }

    const CsvTable f = ParseCsv(bodyFat);
    const int fSexo = f.column(QStringLiteral("IdSexo"));
    const int fEdad = f.column(QStringLiteral("Edad"));
    if (fSexo >= 0 && fEdad >= 0) {
        for (const QStringList& cells : f.rows) {
            BodyFatRow row;
            double sexo = 0, edad = 0;
            bool ok = Number(cells[fSexo], sexo) && Number(cells[fEdad], edad);
            // Unlike a growth row, a body-fat row must be complete: `valores` has no mark for a
            // missing centile, so one absent column or bad cell rejects the row. The columns
            // looked up are "C2", "C9" and so on to "C98".
            for (size_t k = 0; ok && k < kBodyFatCentiles.size(); ++k) {
                const int c = f.column(QStringLiteral("C") + QString::number(kBodyFatCentiles[k]));
                ok = c >= 0 && Number(cells[c], row.valores[k]);
            }
            if (!ok)
                continue;
            row.sexo = int(sexo);
            row.edad = int(edad);
            r.bodyFat.push_back(row);
        }
    }

    const CsvTable m = ParseCsv(muscle);
    const int mModo = m.column(QStringLiteral("Modo"));
    const int mSexo = m.column(QStringLiteral("IdSexo"));
    const int mCentil = m.column(QStringLiteral("Centil"));
    const int mEdad = m.column(QStringLiteral("Edad"));
    const int mValor = m.column(QStringLiteral("Valor"));
    if (mModo >= 0 && mSexo >= 0 && mCentil >= 0 && mEdad >= 0 && mValor >= 0) {
        for (const QStringList& cells : m.rows) {
            MuscleEntry e;
            double sexo = 0, centil = 0;
            if (!Number(cells[mSexo], sexo) || !Number(cells[mCentil], centil) || !Number(cells[mEdad], e.edad)
                || !Number(cells[mValor], e.valor))
                continue;
            e.modo = cells[mModo];
            e.sexo = int(sexo);
            e.centil = int(centil);
            r.muscle.push_back(e);
        }
        // By centile, then age, as the charts walk them.
        std::stable_sort(r.muscle.begin(), r.muscle.end(), [](const MuscleEntry& a, const MuscleEntry& b) {
            // Mode and sex take no part in the order, so entries of different charts lie mixed
            // within a centile; a reader has to filter on both before joining points.
            if (a.centil != b.centil)
                return a.centil < b.centil;
            return a.edad < b.edad;
        });
    }

    const CsvTable l = ParseCsv(legMuscle);
    const int lSexo = l.column(QStringLiteral("IdSexo"));
    const int lDecada = l.column(QStringLiteral("Decada"));
    const int lValor = l.column(QStringLiteral("Valor"));
    if (lSexo >= 0 && lDecada >= 0 && lValor >= 0) {
        for (const QStringList& cells : l.rows) {
            LegMusclePoint p;
            double sexo = 0;
            // The decade stays a fractional number, and the points keep file order, as no sort
            // follows.
            if (!Number(cells[lSexo], sexo) || !Number(cells[lDecada], p.decada) || !Number(cells[lValor], p.valor))
                continue;
            p.sexo = int(sexo);
            r.legMuscle.push_back(p);
        }
    }
    return r;
}

const LineChartReferences& LineChartReferences::Shipped()
{
    // Built on the first call; the language guarantees a single initialisation even with several
    // threads. The resources must be registered before the first read, or the files might not be
    // found.
    static const LineChartReferences tables = [] {
        InitLineChartResources();
        return FromCsv(ReadResource(QStringLiteral("GrowthCentiles.csv")),
                       ReadResource(QStringLiteral("BodyFatCentiles.csv")),
                       ReadResource(QStringLiteral("MuscleCentiles.csv")),
                       ReadResource(QStringLiteral("LegMuscleIndex.csv")));
    }();
    return tables;
}
