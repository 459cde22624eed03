#include "diet/BankCheck.h"

#include "diet/BankSchema.h"
#include "diet/Exclusions.h"
#include "diet/UnitVelmora_Q11.h"

#include "platform/db/Query.h"

#include <QStringList>

using namespace BankSchema;

namespace {

const QString Crlf = QStringLiteral("\r\n");
// Ids longer than this carry a two-character prefix before the row id.
constexpr int LargoMaximoId = 10;
constexpr int LargoMaximoToken = 99;

QString quoted(const QString& s)
{
    return u'"' + s + u'"';
}

bool existe(db::Database& database, const QString& table, const QVariant& id)
{
    if (id.isNull())
        return false;
    db::Query q(database, QStringLiteral("SELECT 1 FROM %1 WHERE \"Id\" = ?").arg(db::quoteIdent(table)), {id});
    return q.next();
}

bool existeId(db::Database& database, const QString& table, const QString& idText)
{
    bool ok = false;
    const int id = idText.toInt(&ok);
    return ok && existe(database, table, id);
}

// The text without every piece equal to the token; the dots around the
// other pieces stay as they were.
QString quitaToken(const QString& text, const QString& token)
{
    QStringList pieces = text.split(u'.');
    pieces.removeAll(token);
    return pieces.join(u'.');
}

// A stored id that is a whole number (not empty, not text).
bool esEntero(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

QString tablaDeLetra(QChar letter)
{
    switch (letter.unicode()) {
    case 'F': return QStringLiteral("Fam");
    case 'A': return QStringLiteral("Ale");
    case 'I': return QStringLiteral("Ing");
    case 'G': return QStringLiteral("Gru");
    case 'P': return QStringLiteral("Pal");
    case 'R': return QStringLiteral("Rec");
    case 'S': return QStringLiteral("Sit");
    default: return {};
    }
}

// The nutrient id of a situation condition: between the kind letter and the
// first field separator ("|", its stored form "<124>", or "~").
QString idDeCondicion(const QString& token)
{
    QString id = token.mid(1);
    for (const QString& sep : {QStringLiteral("|"), QStringLiteral("<124>"), QStringLiteral("~")}) {
        const int at = int(id.indexOf(sep));
        if (at >= 0)
            id.truncate(at);
    }
    return id;
}

struct Situacion
{
    int id = 0;
    QString nombre, exclusiones, condiciones;
};

class Revision
{
public:
    explicit Revision(TVM_Q11& vm) : m_vm(vm), m_db(vm.database()) {}

    QString run()
    {
        situaciones();
        enlaces();
        nutrientesRetirados();
        return m_report;
    }

private:
    void line(const QString& text)
    {
        m_report += text + Crlf;
    }

    void changed()
    {
        m_vm.Modificado = true;
    }

    QString lineaParametro(const QString& id, const Situacion& s, bool circular)
    {
        return QStringLiteral("Se elimina el parametro ") + quoted(id) + QStringLiteral(" de la SIT ") +
               quoted(s.nombre) +
               (circular ? QStringLiteral(" por referencia circular al mismo.") : QStringLiteral(" por ID desconocido."));
    }

    void situaciones()
    {
        QList<Situacion> rows;
        {
            db::Query q(m_db, QStringLiteral("SELECT \"ID\", \"Nombre\", \"Exclusiones\", \"Condiciones\" FROM \"Sit\" "
                                             "ORDER BY \"ID\""));
            while (q.next())
                rows.append({int(q.integer(0)), q.text(1), q.text(2), q.text(3)});
        }
        for (const Situacion& s : std::as_const(rows)) {
            const QString exclusiones = revisaExclusiones(s);
            const QString condiciones = revisaCondiciones(s);
            TVM_Q11::Valores values{{QStringLiteral("ID"), s.id}};
            if (exclusiones != s.exclusiones)
                values.append({QStringLiteral("Exclusiones"), exclusiones});
            if (condiciones != s.condiciones)
                values.append({QStringLiteral("Condiciones"), condiciones});
            if (values.size() > 1) {
                m_vm.PostRow(TagSit, values);
                changed();
            }
        }
    }

    QString revisaExclusiones(const Situacion& s)
    {
        QString text = s.exclusiones;
        const QStringList tokens = s.exclusiones.split(u'.', Qt::SkipEmptyParts);
        for (const QString& token : tokens) {
            // Food-drug interaction tokens name no bank row.
            if (Exclusion::EsTokenDeInteraccion(token))
                continue;
            QString id = token.mid(1, LargoMaximoToken);
            if (id.size() > LargoMaximoId)
                id = id.mid(2);
            const QString table = tablaDeLetra(token.front());
            bool numeric = false;
            const bool mismoId = id.toInt(&numeric) == s.id && numeric;
            const bool propio = token.front() == u'S' && mismoId;
            if (!table.isEmpty() && !propio && existeId(m_db, table, id))
                continue;
            if (!text.split(u'.').contains(token))
                continue; // already removed with an earlier equal token
            text = quitaToken(text, token);
            line(lineaParametro(id, s, mismoId));
        }
        return text;
    }

    QString revisaCondiciones(const Situacion& s)
    {
        QString text = s.condiciones;
        const QStringList tokens = s.condiciones.split(u'.', Qt::SkipEmptyParts);
        for (const QString& token : tokens) {
            const QString id = idDeCondicion(token);
            if (existeId(m_db, QStringLiteral("Nut"), id) || !text.split(u'.').contains(token))
                continue;
            text = quitaToken(text, token);
            line(lineaParametro(id, s, false));
        }
        return text;
    }

    struct Enlace
    {
        int tag;
        QString tabla;         // the link table
        QString campo1, tabla1, linea1;
        QString campo2, tabla2, linea2;
    };

    void enlaces()
    {
        const QString ingDesconocido = QStringLiteral(" se elimina un registro por hacer referencia al ingrediente desconocido ");
        const Enlace enlaces[] = {
            {TagIngFam, QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), QStringLiteral("Ing"),
             QStringLiteral("En INGFAM") + ingDesconocido, QStringLiteral("IdFamilia"), QStringLiteral("Fam"),
             QStringLiteral("En INGFAM se elimina un registro por hacer referencia a la familia con ID desconocido ")},
            {TagRecGru, QStringLiteral("RecGru"), QStringLiteral("IdReceta"), QStringLiteral("Rec"),
             QStringLiteral("En RECGRU se borra reg por ID Receta "), QStringLiteral("IdGrupo"), QStringLiteral("Gru"),
             QStringLiteral("En RECGRU se borra reg por ID Grupo ")},
            {TagRecPal, QStringLiteral("RecPal"), QStringLiteral("IdReceta"), QStringLiteral("Rec"),
             QStringLiteral("En RECPAL se borra reg por ID Receta "), QStringLiteral("IdPalabra"), QStringLiteral("Pal"),
             QStringLiteral("En RECPAL se borra reg por ID Palabra ")},
            {TagRecIng, QStringLiteral("RecIng"), QStringLiteral("IdReceta"), QStringLiteral("Rec"),
             QStringLiteral("En RECING se borra reg por ID Receta "), QStringLiteral("IdIngrediente"),
             QStringLiteral("Ing"), QStringLiteral("En RECING se borra reg por ID Ingrediente ")},
            {TagIngEqu, QStringLiteral("IngEqu"), QStringLiteral("IdIngrediente"), QStringLiteral("Ing"),
             QStringLiteral("En INGEQU") + ingDesconocido, QStringLiteral("IdEquivalencia"), QStringLiteral("Equ"),
             QStringLiteral("En INGEQU se elimina un registro por hacer referencia a la equivalencia con ID desconocido ")},
            {TagIngAle, QStringLiteral("IngAle"), QStringLiteral("IdIngrediente"), QStringLiteral("Ing"),
             QStringLiteral("En INGALE") + ingDesconocido, QStringLiteral("IdAlergenico"), QStringLiteral("Ale"),
             QStringLiteral("En INGALE se elimina un registro por hacer referencia a la alergéneco con ID desconocido ")},
        };
        for (const Enlace& e : enlaces)
            revisaEnlace(e);
    }

    void revisaEnlace(const Enlace& e)
    {
        QList<QPair<QVariant, QVariant>> rows;
        {
            db::Query q(m_db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1, %2")
                                  .arg(db::quoteIdent(e.campo1), db::quoteIdent(e.campo2), db::quoteIdent(e.tabla)));
            while (q.next())
                rows.append({q.value(0), q.value(1)});
        }
        for (const auto& [id1, id2] : std::as_const(rows)) {
            const bool falta1 = !existe(m_db, e.tabla1, id1);
            const bool falta2 = !existe(m_db, e.tabla2, id2);
            if (!falta1 && !falta2)
                continue;
            if (falta1)
                line(e.linea1 + quoted(id1.toString()) + u'.');
            if (falta2)
                line(e.linea2 + quoted(id2.toString()) + u'.');
            if (esEntero(id1) && esEntero(id2))
                m_vm.DeleteRow(e.tag, id1.toInt(), id2.toInt());
            else // a row without two whole-number ids has no key: removed as it stands
                m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IS ? AND %3 IS ?")
                              .arg(db::quoteIdent(e.tabla), db::quoteIdent(e.campo1), db::quoteIdent(e.campo2)),
                          {id1, id2});
            changed();
        }
    }

    void nutrientesRetirados()
    {
        static const int retirados[] = {5, 6, 10, 11, 14, 21, 27, 30, 39, 40, 41, 63, 81};
        for (int id : retirados) {
            if (!existe(m_db, QStringLiteral("Nut"), id))
                continue;
            m_vm.DeleteRow(TagNut, id);
            line(QStringLiteral("Se borro nutriente con ID ") + quoted(QString::number(id)) + u'.');
            changed();
        }
    }

    TVM_Q11& m_vm;
    db::Database& m_db;
    QString m_report;
};

} // namespace

QString Revisar(TVM_Q11& vm)
{
    if (!vm.estaAbierta())
        return {};
    return Revision(vm).run();
}
