#include "patients/DietConditionCodes.h"

#include "core/NumberText.h"
#include "diet/UnitVelmora_Q11.h"

#include <QFileInfo>

#include <QStringList>

QString OrdenarListaDeCondicionesDieta(const QString& lista)
{
    const QStringList codes = lista.split(u'.', Qt::SkipEmptyParts);
    QString out = QStringLiteral(".");
    for (const QChar kind : QStringLiteral("SFAIGPRNJ")) {
        for (const QString& code : codes) {
            const QString c = code.trimmed();
            if (!c.isEmpty() && c.front().toUpper() == kind)
                out += c + u'.';
        }
    }
    return out;
}

namespace {

const QString KindLetters = QStringLiteral("SFAIGPRNJ");

const QStringList& BankTables()
{
    static const QStringList tables = {QStringLiteral("Sit"), QStringLiteral("Fam"), QStringLiteral("Ale"),
                                       QStringLiteral("Ing"), QStringLiteral("Gru"), QStringLiteral("Pal"),
                                       QStringLiteral("Rec"), QStringLiteral("Nut"), QStringLiteral("Nut")};
    return tables;
}

QString tr(const Translate& tra, const QString& s)
{
    return tra ? tra(s) : s;
}

// A whole number as the id of a row; false for any other text.
bool wholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString rowNameOf(const BankRowName& rowName, const QString& table, int id)
{
    if (rowName)
        return rowName(table, id);
    return u'<' + table + QString::number(id) + u'>';
}

QString listaDeCondiciones(const QString& exclusiones, const QString& condiciones)
{
    QString list = exclusiones + u'.' + condiciones;
    while (list.contains(QStringLiteral("..")))
        list.replace(QStringLiteral(".."), QStringLiteral("."));
    return list == QStringLiteral(".") ? QString() : list;
}

} // namespace

const QStringList& NombresDeTiposDeCondicion()
{
    static const QStringList names = {QStringLiteral("S.I.N."),      QStringLiteral("Familia"),
                                      QStringLiteral("Alérgeno"),    QStringLiteral("Ingrediente"),
                                      QStringLiteral("Grupo"),       QStringLiteral("Tipología"),
                                      QStringLiteral("Receta"),      QStringLiteral("Nutriente"),
                                      QStringLiteral("Reparto")};
    return names;
}

QString InterpretaCondicionDieta(const QString& s, const BankRowName& rowName, const Translate& tra)
{
    if (s.isEmpty())
        return s;
    const int a = int(KindLetters.indexOf(s.front()));
    if (a < 0)
        return s;
    const QString k = tr(tra, NombresDeTiposDeCondicion()[a]);
    if (k.isEmpty())
        return s;
    const QChar letter = s.front();
    if (letter != u'N' && letter != u'J') {
        int id = 0;
        if (!wholeNumber(s.mid(1, 99), id))
            return s;
        return k + u' ' + rowNameOf(rowName, BankTables()[a], id);
    }
    const QStringList f = s.split(u'~');
    const auto field = [&f](int n) { return n <= f.size() ? f[n - 1] : QString(); };
    int id = 0;
    if (!wholeNumber(field(2), id))
        return s;
    QString out = k + u' ' + rowNameOf(rowName, QStringLiteral("Nut"), id);
    if (letter == u'J')
        return out + u' ' + tr(tra, QStringLiteral("en")) + u' ' + field(3) + u' ' + tr(tra, QStringLiteral("a")) + u' '
               + field(4) + u'%';
    const double lo = StrToFloatAny(field(3), 0);
    const double hi = StrToFloatAny(field(4), 999999);
    out += u' ';
    if (lo == 0 && hi == 999999)
        out += tr(tra, QStringLiteral("libre"));
    else if (lo == 0)
        out += tr(tra, QStringLiteral("menor a")) + u' ' + field(4);
    else if (hi == 999999)
        out += tr(tra, QStringLiteral("mayor a")) + u' ' + field(3);
    else
        out += tr(tra, QStringLiteral("entre")) + u' ' + field(3) + u' ' + tr(tra, QStringLiteral("y")) + u' '
               + field(4);
    return out;
}

bool TieneCondicionesDieta(const QString& exclusiones, const QString& condiciones)
{
    return !listaDeCondiciones(exclusiones, condiciones).isEmpty();
}

QString TextoDeCondicionesDieta(const QString& exclusiones, const QString& condiciones, const BankRowName& rowName,
                                const Translate& tra)
{
    const QString list = listaDeCondiciones(exclusiones, condiciones);
    if (list.isEmpty())
        return {};
    static const QStringList renamed = {QStringLiteral("Familia"),   QStringLiteral("Ingrediente"),
                                        QStringLiteral("Receta"),    QStringLiteral("Tipología"),
                                        QStringLiteral("Nutriente"), QStringLiteral("Reparto")};
    static const QStringList headings = {QStringLiteral("Familias Excluidas"),        QStringLiteral("Ingredientes Excluidos"),
                                         QStringLiteral("Recetas Excluidas"),         QStringLiteral("Tipologías Excluidas"),
                                         QStringLiteral("Condiciones en Nutrientes"), QStringLiteral("Reparto de Nutrientes")};
    const QString newLine = QStringLiteral("\r\n");
    QString text;
    for (const QString& code : OrdenarListaDeCondicionesDieta(list).split(u'.', Qt::SkipEmptyParts)) {
        const int a = int(KindLetters.indexOf(code.front()));
        QString heading = a < 0 ? QString() : tr(tra, NombresDeTiposDeCondicion()[a]);
        for (int i = 0; i < renamed.size(); ++i) {
            if (heading == tr(tra, renamed[i]))
                heading = tr(tra, headings[i]);
        }
        QString description = InterpretaCondicionDieta(code, rowName, tra);
        if (!heading.isEmpty())
            description.remove(heading);
        description = description.trimmed();
        if (!text.contains(heading, Qt::CaseInsensitive)) {
            if (!text.isEmpty())
                text += newLine;
            text += heading.toUpper() + QStringLiteral(": ");
        }
        text += description + QStringLiteral(", ");
    }
    text += newLine;
    text.replace(QStringLiteral(", ") + newLine, QStringLiteral(".") + newLine);
    return text;
}

ConditionsBank::ConditionsBank(std::function<QString()> bankFile, QString programFolder, QString ownerName)
    : m_bankFile(std::move(bankFile)), m_programFolder(std::move(programFolder)), m_ownerName(std::move(ownerName))
{
}

ConditionsBank::~ConditionsBank() = default;

void ConditionsBank::Abrir()
{
    if (!m_vm)
        m_vm = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11_UCS"), m_programFolder);
    const QString file = m_bankFile ? m_bankFile() : QString();
    const QFileInfo info(file);
    const TDateTime fecha = info.exists() ? TDateTime(info.lastModified().toMSecsSinceEpoch()) : 0;
    if (m_vm->estaAbierta() && file == m_abierto && fecha == m_fechaAbierto)
        return;
    m_vm->OpenBDAComoTemporal(file, m_ownerName, false);
    m_abierto = file;
    m_fechaAbierto = fecha;
    ++m_aperturas;
}

QString ConditionsBank::nombreDeFila(const QString& table, int id)
{
    if (!m_vm || !m_vm->estaAbierta())
        return u'<' + table + QString::number(id) + u'>';
    return m_vm->GetRtlName(table, id);
}
