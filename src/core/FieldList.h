#pragma once
// tPx: the small ordered list of named values that travels as one line of
// text ("|Peso:70|Talla:170|"), parsed and joined with single-character
// separators ("|" and ":" when left empty). A default-constructed tPx is an
// empty list of bare values. Any lookup by name turns it into a named list.

#include <QByteArray>
#include <QList>
#include <QString>

struct tPxItem
{
    QString Campo; // field name; empty for an unnamed entry
    QString Valor;
};

struct tPx
{
    QList<tPxItem> Lista;
    QString Separador;          // item separator; empty means "|"
    QString SeparadorDeValor;   // name/value separator; empty means ":"
    bool RequiereNombresDeCampo = false;
    bool CaseInsensitive = false; // name and value lookups ignore the case of A to Z
    bool IgnoraFaltasDeCampos = false; // Bed with an empty name does nothing

    void AseguraSeparador();
    void Clear();
    int Count() const;

    int Find(const QString& name);
    int FindValor(const QString& value) const;

    // Throws AppError "Field Name is required In Bed Procedure Line:LF6644"
    // for an empty name on a named list, unless IgnoraFaltasDeCampos.
    void Bed(const QString& name, const QString& value);
    void Bed(const QString& name, double value);
    void AppendDirect(const QString& name, const QString& value);
    void BedN(int index, const QString& value);
    void BedN(int index, double value);
    void InsertN(int index, const QString& value);
    void InsertN(int index, double value);

    QString Get(const QString& name);
    int GetInt(const QString& name, int defaultValue);
    double GetFloat(const QString& name, double defaultValue);
    QString GetN(int index) const;
    int GetNInt(int index, int defaultValue) const;
    double GetNFloat(int index, double defaultValue) const;

    void Kill(const QString& name);
    void KillN(int index);

    void SetList(const QString& text, const QString& separator = QString(), const QString& valueSeparator = QString());
    void SetListSinCampos(const QString& text, const QString& separator = QString());
    void AppendList(const QString& text, const QString& separator = QString());
    QString GetList(const QString& separator = QString());
    QString ToText(const QString& separator = QString(), bool framed = true);

    // The framed text with the default separator as Windows-1252 bytes, and back.
    QByteArray ToBytes();
    void FromBytes(const QByteArray& bytes, const QString& separator = QString());
};
