/*
 * Holds two lists between which rows are moved, both narrowed by one typed filter. Typed keys end
 * in AplicaFiltro, which stores the text and its accent-free form and then has each open list
 * evaluate Passes again. The moves append a copy to the other list before removing the row, and
 * they work on the filtered view, so hidden rows stay where they are.
 */
#include "foodbank/TwoListSelection.h"

#include "core/NumberText.h"
#include "core/TextRoutines.h"

using dataset::FieldType;

namespace {

constexpr int IdField = 0;
constexpr int NombreField = 1;

} // namespace

TwoListSelection::TwoListSelection()
{
    for (dataset::DataSet* list : {&CdsI, &CdsE}) {
        list->addFieldDef(QStringLiteral("Id"), FieldType::Integer);
        list->addFieldDef(QStringLiteral("Nombre"), FieldType::String, NameSize);
        list->addFieldDef(QStringLiteral("Hint"), FieldType::Memo);
        // The predicate reads this object's filter text when it runs, so a change of text needs a
        // new evaluation, not a new predicate.
        list->setFilter([this](const dataset::DataRow& row) { return Passes(row.at(NombreField).toString()); });
    }
    ResetDlgSelectCds();
}

void TwoListSelection::setUpList(dataset::DataSet& list)
{
    list.setFiltered(false);
    list.createDataSet();
    list.setIndexFieldNames(QStringLiteral("Nombre"));
}

void TwoListSelection::ResetDlgSelectCds()
{
    Filtro.clear();
    m_filtroSinAcentos.clear();
    setUpList(CdsI);
    setUpList(CdsE);
}

void TwoListSelection::AppendRow(dataset::DataSet& list, int id, const QString& nombre, const QString& hint)
{
    list.append();
    list.fieldByName(u"Id").setAsInteger(id);
    list.fieldByName(u"Nombre").setAsString(nombre.left(NameSize));
    if (!hint.isEmpty())
        list.fieldByName(u"Hint").setAsString(hint);
    list.post();
}

bool TwoListSelection::MoverElemento(dataset::DataSet& from)
{
    dataset::DataSet& to = &from == &CdsI ? CdsE : CdsI;
    if (from.recNo() <= 0)
        return false;
    // recNo counts from 1 and rowAt from 0, so record 1 is rowAt(0). The row is copied because it
    // is removed from its list below.
    const dataset::DataRow row = from.rowAt(from.recNo() - 1);
    const int id = row.at(IdField).toInt();
    if (id <= 0)
        return false;
    AppendRow(to, id, row.at(NombreField).toString());
    from.remove();
    return true;
}

void TwoListSelection::moveAll(dataset::DataSet& from, dataset::DataSet& to)
{
    const dataset::ControlsDisabled heldFrom(from);
    const dataset::ControlsDisabled heldTo(to);
    // The view holds exactly the rows that pass the filter.
    from.first();
    // Taking row 0 until the view is empty needs no index that the removals would shift.
    while (!from.isEmpty()) {
        const dataset::DataRow row = from.rowAt(0);
        AppendRow(to, row.at(IdField).toInt(), row.at(NombreField).toString());
        from.first();
        from.remove();
    }
    to.first();
}

bool TwoListSelection::Passes(const QString& nombre) const
{
    return m_filtroSinAcentos.isEmpty() || StripAccents(nombre).contains(m_filtroSinAcentos, Qt::CaseInsensitive);
}

void TwoListSelection::AplicaFiltro(const QString& text)
{
    Filtro = text;
    m_filtroSinAcentos = StripAccents(text).toLower();
    for (dataset::DataSet* list : {&CdsI, &CdsE}) {
        if (!list->active())
            continue;
        // A list already filtered has to be refiltered, since its filter flag stays the same while
        // the text changes.
        if (text.isEmpty())
            list->setFiltered(false);
        else if (list->filtered())
            list->refilter();
        else
            list->setFiltered(true);
    }
}

bool TwoListSelection::IsFilterCharacter(QChar c)
{
    const QChar plain = StripAccents(QString(c).toLower()).at(0);
    return plain == u' ' || plain == u'.' || (plain >= u'0' && plain <= u'9') || (plain >= u'a' && plain <= u'z')
           || plain == u'ç' || plain == u'ñ';
}

TwoListSelection::TypedKey TwoListSelection::TypeCharacter(QChar c)
{
    if (!IsFilterCharacter(c))
        return TypedKey::Ignored;
    // Both views may be empty because the present filter matches nothing; further letters are then
    // refused until the filter is shortened.
    if (CdsI.isEmpty() && CdsE.isEmpty())
        return TypedKey::Beep;
    AplicaFiltro(Filtro + c);
    return TypedKey::Appended;
}

void TwoListSelection::RemoveLastCharacter()
{
    // With an empty filter the length is -1, for which left returns the whole, still empty,
    // string.
    AplicaFiltro(Filtro.left(Filtro.size() - 1));
}

bool TwoListSelection::OkCloses()
{
    if (Filtro.isEmpty())
        return true;
    AplicaFiltro(QString());
    return false;
}

QString TwoListSelection::FilterLabelText(const QString& filtrandoTra, const QString& useTecladoTra) const
{
    if (Filtro.isEmpty())
        return QStringLiteral("  ") + useTecladoTra;
    return QStringLiteral("  ") + filtrandoTra + QStringLiteral(" \"") + Filtro.toUpper() + u'"';
}

QString TwoListSelection::CountText(const dataset::DataSet& list)
{
    return list.active() ? FormatFloat(QStringLiteral("#,##0"), list.recordCount()) : QString();
}
