#include "patients/SurveyModel.h"

#include "core/RecordText.h"
#include "shell/RecordFacade.h"

#include <QHash>

namespace {

QString Orden4(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

qint64 IdItem(const QString& reg, const QString& item)
{
    bool ok = false;
    const qint64 v = GetRegStr(reg, item).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QStringList Ids(const QString& list)
{
    return list.split(u'|', Qt::SkipEmptyParts);
}

} // namespace

SurveyModel::SurveyModel(RecordFacade& facade, SurveyKind kind) : m_facade(facade), m_kind(kind) {}

qint64 SurveyModel::catalogueBlock() const
{
    return m_kind == SurveyKind::Habitos ? 21000000 : 23000000;
}

qint64 SurveyModel::answerBlock() const
{
    return m_kind == SurveyKind::Habitos ? 22000000 : 24000000;
}

QList<qint64> SurveyModel::idsContaining(qint64 block, const QString& item, const QString& value)
{
    // The condition is matched as written in the record text; "|" is
    // passed as "<124>" so that it is not read as a list separator.
    const QString con = QStringLiteral("<124>") + item + u':' + value + QStringLiteral("<124>");
    QList<qint64> ids;
    for (const QString& id : Ids(m_facade.GetList(block + 1, block + 999999, con, QStringLiteral("Orden"), QString())))
        ids << id.toLongLong();
    return ids;
}

void SurveyModel::fill(const QString& patientId)
{
    if (m_open && patientId == m_patientId)
        return;
    // Answers typed but not yet written survive a refill after a catalogue
    // change: they are carried to their question's fresh row.
    QHash<qint64, SurveyRow> pending;
    if (patientId == m_patientId)
        for (const SurveyRow& r : std::as_const(m_rows))
            if (r.HayCambiosEnValor)
                pending.insert(r.id, r);
    m_patientId = patientId;
    m_rows.clear();
    const qint64 block = catalogueBlock();
    struct Element
    {
        qint64 id;
        QString reg;
        qint64 padre;
    };
    QList<Element> elements;
    for (const QString& id : Ids(m_facade.GetList(block + 1, block + 999999, {}, QStringLiteral("Orden"), {}))) {
        const QString reg = m_facade.GetReg(id);
        if (!reg.isEmpty())
            elements.append({id.toLongLong(), reg, IdItem(reg, QStringLiteral("Padre"))});
    }
    const auto rowOf = [](const Element& e, bool group) {
        SurveyRow r;
        r.id = e.id;
        r.Linea = e.reg;
        r.EsPadre = group;
        r.Orden = GetRegStr(e.reg, QStringLiteral("Orden")).toInt();
        r.Texto1 = GetRegStr(e.reg, QStringLiteral("Nombre"));
        return r;
    };
    for (const Element& group : elements) {
        if (!GetRegStr(group.reg, QStringLiteral("Padre")).isEmpty())
            continue;
        m_rows.append(rowOf(group, true));
        for (const Element& q : elements)
            if (q.padre == group.id && q.id != group.id)
                m_rows.append(rowOf(q, false));
    }
    QHash<qint64, int> rowOfId;
    for (int i = 0; i < m_rows.size(); ++i)
        rowOfId.insert(m_rows[i].id, i);
    if (!patientId.isEmpty() && patientId != QStringLiteral("0")) {
        for (const qint64 answerId : idsContaining(answerBlock(), QStringLiteral("Ref"), patientId)) {
            const QString reg = m_facade.GetReg(answerId);
            const auto it = rowOfId.constFind(IdItem(reg, QStringLiteral("IdCar")));
            if (reg.isEmpty() || it == rowOfId.constEnd())
                continue;
            SurveyRow& r = m_rows[*it];
            r.IdValor = answerId;
            r.LineaValor = reg;
            r.Texto2 = GetRegStr(reg, QStringLiteral("Valor"));
        }
    }
    for (SurveyRow& r : m_rows) {
        const auto it = pending.constFind(r.id);
        if (it == pending.constEnd())
            continue;
        if (r.IdValor == 0)
            r.IdValor = it->IdValor;
        r.LineaValor = it->LineaValor;
        r.Texto2 = it->Texto2;
        r.HayCambiosEnValor = true;
    }
    m_open = true;
}

QStringList SurveyModel::answerChoices(int n, const QString& vaciar) const
{
    QString valores = GetRegStr(row(n).Linea, QStringLiteral("Valores")).trimmed();
    if (valores.isEmpty())
        return {};
    QStringList choices{vaciar};
    for (const QString& v : valores.split(u','))
        choices << v.trimmed();
    return choices;
}

void SurveyModel::answer(int n, const std::optional<QString>& value, const QString& patientId)
{
    SurveyRow& r = m_rows[n - 1];
    if (r.LineaValor.isEmpty())
        r.LineaValor = QStringLiteral("|");
    if (value) {
        SetRegStr(r.LineaValor, QStringLiteral("Valor"), *value);
        r.Texto2 = *value;
        r.HayCambiosEnValor = true;
    }
    if (IdItem(r.LineaValor, QStringLiteral("Ref")) == 0)
        SetRegStr(r.LineaValor, QStringLiteral("Ref"), patientId);
    if (IdItem(r.LineaValor, QStringLiteral("IdCar")) == 0)
        SetRegStr(r.LineaValor, QStringLiteral("IdCar"), QString::number(r.id));
    if (r.IdValor == 0)
        r.IdValor = m_facade.GetNextId(QString::number(answerBlock())).toLongLong();
}

int SurveyModel::save(const QString& patientId)
{
    int written = 0;
    for (SurveyRow& r : m_rows) {
        if (r.HayCambios) {
            if (r.id == 0)
                r.id = m_facade.GetNextId(QString::number(catalogueBlock())).toLongLong();
            m_facade.PostReg(QString::number(r.id), r.Linea);
            r.HayCambios = false;
            ++written;
        }
        if (r.HayCambiosEnValor) {
            if (r.IdValor == 0)
                r.IdValor = m_facade.GetNextId(QString::number(answerBlock())).toLongLong();
            SetRegStr(r.LineaValor, QStringLiteral("Ref"), patientId);
            SetRegStr(r.LineaValor, QStringLiteral("IdCar"), QString::number(r.id));
            m_facade.PostReg(QString::number(r.IdValor), r.LineaValor);
            r.HayCambiosEnValor = false;
            ++written;
        }
    }
    return written;
}

QString SurveyModel::menuEnables(int n) const
{
    if (n <= 0 || n > count())
        return QStringLiteral("T|F|F|F|F|F|F|F|F|F|F|F|F|F|F|F");
    const SurveyRow& r = row(n);
    bool up = false;
    bool down = false;
    if (r.EsPadre) {
        up = n >= 2;
        for (int k = n + 1; k <= count() && !down; ++k)
            down = row(k).EsPadre;
    } else {
        up = n >= 2 && !row(n - 1).EsPadre;
        down = n < count() && !row(n + 1).EsPadre;
    }
    const auto tf = [](bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); };
    return QStringLiteral("T|T|T|T|T|T|") + tf(up) + u'|' + tf(down);
}

qint64 SurveyModel::add(int n, bool group, const QString& nombre, const QString& valores)
{
    const QString id = m_facade.GetNextId(QString::number(catalogueBlock()));
    QString reg = QStringLiteral("|");
    SetRegStr(reg, QStringLiteral("Orden"), QStringLiteral("9999"));
    if (!group && count() > 0) {
        // Under the nearest group at or above the clicked row.
        int k = qBound(1, n, count());
        while (k > 1 && !row(k).EsPadre)
            --k;
        SetRegStr(reg, QStringLiteral("Padre"), QString::number(row(k).id));
    }
    SetRegStr(reg, QStringLiteral("Nombre"), nombre.trimmed());
    SetRegStr(reg, QStringLiteral("Valores"), valores.trimmed());
    m_facade.PostReg(id, reg);
    close();
    fill(m_patientId);
    renumber(m_rows);
    return id.toLongLong();
}

void SurveyModel::edit(int n, const QString& nombre, const QString& valores)
{
    QString reg = m_facade.GetReg(row(n).id);
    SetRegStr(reg, QStringLiteral("Nombre"), nombre.trimmed());
    SetRegStr(reg, QStringLiteral("Valores"), valores.trimmed());
    m_facade.PostReg(QString::number(row(n).id), reg);
    close();
    fill(m_patientId);
    renumber(m_rows);
}

void SurveyModel::deleteAnswersTo(qint64 questionId)
{
    for (const qint64 answerId : idsContaining(answerBlock(), QStringLiteral("IdCar"), QString::number(questionId)))
        m_facade.DeleteReg(QString::number(answerId));
}

void SurveyModel::remove(int n)
{
    const qint64 id = row(n).id;
    m_facade.BorraRegistroYRelacionados(QString::number(id));
    deleteAnswersTo(id);
    for (const qint64 child : idsContaining(catalogueBlock(), QStringLiteral("Padre"), QString::number(id))) {
        m_facade.BorraRegistroYRelacionados(QString::number(child));
        deleteAnswersTo(child);
    }
    close();
    fill(m_patientId);
}

void SurveyModel::move(int n, bool up)
{
    QList<SurveyRow> order = m_rows;
    const int i = n - 1;
    int j = -1;
    if (order[i].EsPadre) {
        for (int k = up ? i - 1 : i + 1; k >= 0 && k < order.size(); k += up ? -1 : 1)
            if (order[k].EsPadre) {
                j = k;
                break;
            }
    } else {
        j = up ? i - 1 : i + 1;
    }
    if (j < 0 || j >= order.size())
        return;
    order.swapItemsAt(i, j);
    renumber(order);
}

void SurveyModel::renumber(QList<SurveyRow> order)
{
    for (int i = 0; i < order.size(); ++i) {
        const QString orden = Orden4(i + 1);
        QString reg = m_facade.GetReg(order[i].id);
        if (reg.isEmpty() || GetRegStr(reg, QStringLiteral("Orden")) == orden)
            continue;
        SetRegStr(reg, QStringLiteral("Orden"), orden);
        m_facade.PostReg(QString::number(order[i].id), reg);
    }
    close();
    fill(m_patientId);
}
