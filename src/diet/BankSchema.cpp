#include "diet/BankSchema.h"

namespace BankSchema {

namespace {

// Nutrient columns up to IndGlu2; the last seven of the catalogue stand at
// their own places in `Rec` and `Ing`.
const QStringList& leadingNutrients()
{
    static const QStringList list = QStringLiteral(
        "kcalorias Protidos Glucidos Lipidos GrasasSatur GrasasPoliInSatur GrasasMonoInSatur Colesterol "
        "VitaminaA VitaminaB1 VitaminaB2 VitaminaB3 VitaminaB5 VitaminaB6 VitaminaB12 VitaminaC VitaminaD "
        "VitaminaE Folacina Calcio Hierro Fosforo Manganeso Magnesio Potasio Cobre Sodio Zinc Agua Fibra "
        "Selenio Lisina Histidina Arginina AcidoAspartico Treonina Serina AcidoGlutimico Prolina Glicina "
        "Alanina Cistina Valina Metionina Isoleucina Leucina Tirosina Fenilalanina Triptofano GluAlmidon "
        "GrasaSatC4:0/C10:0 GrasaSatC12:0 GrasaSatC14:0 GrasaSatC16:0 GrasaSatC18:0 GrasaSatC20:0 "
        "GrasaSatC22:0 GrasaMonoInSatC14:1 GrasaMonoInSatC16:1 GrasaMonoInSatC18:1 GrasaMonoInSatC20:1 "
        "GrasaMonoInSatC22:1 GrasaPolIInSatC18:2 GrasaPolIInSatC18:3 GrasaPoliInSatC20:4 "
        "GrasaPoliInSatC20:5 GrasaPoliInSatC22:6 ASH SUCS GLUS FRUS LACS MALS ALC AdjustedProtein CAFFN "
        "THEBRN SUGAR GALS RETOL CARTB CARTA TOCPHA CRYPX LYCPN LUT+ZEA TOCPHB TOCPHG TOCPHD FOL VITK "
        "FOLFD FOLDFE HYP VB12added FATRN F6D0 F8D0 F10D0 F18D4 F22D5 PHYSTR STID7 CAMD5 SITSTR F15D0 "
        "F17D0 F24D0 F16D1T F18D1T F22D1T F18D2TN F18D2i F18D2tt F18D2CLA F24D1C F20D2CN6 F16D1C F18D1C "
        "F18D2CN6 F22D1c F18D3CN6 F17D1 F20D3 FATRNM FATRNP F13D0 F15D1 F18D3CN3 F20D3N6 F20D4N6 F18D3i "
        "F21D5 F22D4 IndGlu IndGlu2").split(u' ');
    return list;
}

const QStringList& trailingNutrients()
{
    static const QStringList list = {
        QStringLiteral("Yodo"), QStringLiteral("ProteinasVegetales"), QStringLiteral("ProteinasAnimales"),
        QStringLiteral("ProteinasSinDeterminar"), QStringLiteral("Precio"), QStringLiteral("Colina"),
        QStringLiteral("Sal")};
    return list;
}

Field integer(const QString& name, bool required = false) { return {name, FieldType::Integer, 0, required}; }
Field small(const QString& name) { return {name, FieldType::SmallInt, 0, false}; }
Field real(const QString& name) { return {name, FieldType::Float, 0, false}; }
Field text(const QString& name, int size, bool required = false) { return {name, FieldType::Text, size, required}; }
Field memo(const QString& name) { return {name, FieldType::Memo, 0, false}; }
Field boolean(const QString& name) { return {name, FieldType::Boolean, 0, false}; }
Field stamp() { return {FechaRecUtc, FieldType::DateTime, 0, false}; }

Index primaryIndex(const QString& name, const QString& fields)
{
    return {name, fields.split(u';'), true, true, false};
}
Index uniqueIndex(const QString& name, const QString& fields)
{
    return {name, fields.split(u';'), false, true, false};
}
Index plainIndex(const QString& name, const QString& fields)
{
    return {name, fields.split(u';'), false, false, false};
}
Index nameIndex(const QString& name = QStringLiteral("IndNombre"))
{
    return {name, {QStringLiteral("Nombre")}, false, false, true};
}
Index stampIndex() { return plainIndex(QStringLiteral("IndFechaRecUtc"), FechaRecUtc); }

void addFloats(QList<Field>& fields, const QStringList& names)
{
    for (const QString& n : names)
        fields << real(n);
}

Table recTable()
{
    Table t{QStringLiteral("Rec"), TagRec, {}, {}};
    t.fields << integer(QStringLiteral("Id")) << text(QStringLiteral("Nombre"), 100)
             << memo(QStringLiteral("Elaboracion")) << real(QStringLiteral("GrMax")) << real(QStringLiteral("GrMin"))
             << integer(QStringLiteral("IdIngrediente")) << small(QStringLiteral("MesInicial"))
             << small(QStringLiteral("MesFinal")) << integer(QStringLiteral("IdActivo"))
             << real(QStringLiteral("GramosBase")) << integer(QStringLiteral("Repeticion"));
    addFloats(t.fields, leadingNutrients());
    t.fields << real(QStringLiteral("Yodo")) << memo(QStringLiteral("NombreOculto"))
             << integer(QStringLiteral("NoImprimirElaboración")) << text(QStringLiteral("PhotoFileOLD"), 99)
             << real(QStringLiteral("ProteinasVegetales")) << real(QStringLiteral("ProteinasAnimales"))
             << real(QStringLiteral("ProteinasSinDeterminar")) << stamp() << memo(QStringLiteral("Notas"))
             << real(QStringLiteral("Precio")) << real(QStringLiteral("Colina"))
             << boolean(QStringLiteral("EsSuplemento")) << real(QStringLiteral("Sal"));
    t.indexes << primaryIndex(QStringLiteral("IndId"), QStringLiteral("Id")) << nameIndex();
    return t;
}

Table ingTable()
{
    Table t{QStringLiteral("Ing"), TagIng, {}, {}};
    t.fields << integer(QStringLiteral("Id"), true) << text(QStringLiteral("Nombre"), 45, true)
             << text(QStringLiteral("Activo"), 1) << integer(QStringLiteral("IdUsa"));
    addFloats(t.fields, leadingNutrients());
    t.fields << integer(QStringLiteral("NivelPiramide")) << text(QStringLiteral("Referencia"), 9)
             << real(QStringLiteral("Yodo")) << text(QStringLiteral("OcultarEnLC"), 1)
             << real(QStringLiteral("ProteinasVegetales")) << real(QStringLiteral("ProteinasAnimales"))
             << real(QStringLiteral("ProteinasSinDeterminar")) << stamp() << real(QStringLiteral("Precio"))
             << real(QStringLiteral("Colina")) << real(QStringLiteral("Sal"));
    Index byName = plainIndex(QStringLiteral("IngIndex2"), QStringLiteral("Nombre"));
    t.indexes << primaryIndex(QStringLiteral("IndId"), QStringLiteral("Id")) << byName;
    return t;
}

// A catalogue table with `ID`, `Nombre` and further fields, keyed on `ID`.
Table catalogue(const QString& name, int tag, QList<Field> fields, bool withStampIndex = false)
{
    Table t{name, tag, std::move(fields), {}};
    t.indexes << primaryIndex(QStringLiteral("IndId"), t.fields.front().name);
    if (withStampIndex)
        t.indexes << stampIndex();
    t.indexes << nameIndex();
    return t;
}

Table linkTable(const QString& name, int tag, QList<Field> fields, QList<Index> indexes)
{
    fields << stamp();
    return Table{name, tag, std::move(fields), std::move(indexes)};
}

QList<Table> buildTables()
{
    const QString ID = QStringLiteral("ID");
    const QString Nombre = QStringLiteral("Nombre");
    QList<Table> all;
    all << recTable();
    all << catalogue(QStringLiteral("Gru"), TagGru,
                     {integer(ID), text(Nombre, 50), integer(QStringLiteral("IdActivo")),
                      integer(QStringLiteral("IdPadre")), integer(QStringLiteral("Orden")),
                      text(QStringLiteral("Comidas"), 6), stamp()});
    {
        Table sit = catalogue(QStringLiteral("Sit"), TagSit,
                              {integer(ID), text(Nombre, 45), real(QStringLiteral("Protidos")),
                               real(QStringLiteral("Glucidos")), real(QStringLiteral("Lipidos")),
                               memo(QStringLiteral("Exclusiones")), memo(QStringLiteral("Condiciones")), stamp(),
                               memo(QStringLiteral("Recomendaciones"))},
                              true);
        all << sit;
    }
    all << linkTable(QStringLiteral("RecGru"), TagRecGru,
                     {integer(QStringLiteral("IdReceta")), integer(QStringLiteral("IdGrupo"))},
                     {uniqueIndex(QStringLiteral("IdRecetaGrupo"), QStringLiteral("IdReceta;IdGrupo")),
                      uniqueIndex(QStringLiteral("IndGrupoReceta"), QStringLiteral("IdGrupo;IdReceta"))});
    all << catalogue(QStringLiteral("Fam"), TagFam,
                     {integer(ID), text(Nombre, 50), integer(QStringLiteral("Color")),
                      integer(QStringLiteral("Orden")), integer(QStringLiteral("IdPadre")), stamp(),
                      boolean(QStringLiteral("NoUsarEnListaCompra"))});
    all << ingTable();
    all << catalogue(QStringLiteral("Pal"), TagPal,
                     {integer(ID), text(Nombre, 50), integer(QStringLiteral("Horas")),
                      integer(QStringLiteral("Dias")), stamp()});
    all << linkTable(QStringLiteral("RecPal"), TagRecPal,
                     {integer(QStringLiteral("IdReceta")), integer(QStringLiteral("IdPalabra"))},
                     {uniqueIndex(QStringLiteral("IndRecPal"), QStringLiteral("IdReceta;IdPalabra")),
                      uniqueIndex(QStringLiteral("IndPalRec"), QStringLiteral("IdPalabra;IdReceta"))});
    all << linkTable(QStringLiteral("IngFam"), TagIngFam,
                     {integer(QStringLiteral("IdIngrediente")), integer(QStringLiteral("IdFamilia"))},
                     {uniqueIndex(QStringLiteral("IndFamIng"), QStringLiteral("IdFamilia;IdIngrediente")),
                      uniqueIndex(QStringLiteral("IndIngFam"), QStringLiteral("IdIngrediente;IdFamilia"))});
    all << linkTable(QStringLiteral("RecIng"), TagRecIng,
                     {integer(QStringLiteral("IdReceta")), integer(QStringLiteral("IdIngrediente")),
                      real(QStringLiteral("Gramos"))},
                     {plainIndex(QStringLiteral("RecIngIndex1"), QStringLiteral("IdReceta;IdIngrediente")),
                      plainIndex(QStringLiteral("RecIngIndex2"), QStringLiteral("IdIngrediente;IdReceta"))});
    {
        Table nut{QStringLiteral("Nut"), TagNut,
                  {integer(QStringLiteral("Id")), text(Nombre, 50), text(QStringLiteral("Campo"), 50),
                   text(QStringLiteral("Formato"), 20), text(QStringLiteral("Totales"), 1),
                   real(QStringLiteral("Recomendado")), real(QStringLiteral("FinEscala")),
                   integer(QStringLiteral("IdUsa")), integer(QStringLiteral("Decimales")),
                   text(QStringLiteral("Unidades"), 9), integer(QStringLiteral("Orden")),
                   integer(QStringLiteral("IdPadre")), stamp()},
                  {}};
        Index campo{QStringLiteral("IndCampo"), {QStringLiteral("Campo")}, false, false, true};
        nut.indexes << primaryIndex(QStringLiteral("IndId"), QStringLiteral("Id")) << stampIndex() << campo
                    << plainIndex(QStringLiteral("IndOrden"), QStringLiteral("Orden")) << nameIndex();
        all << nut;
    }
    all << linkTable(QStringLiteral("IngEqu"), TagIngEqu,
                     {integer(QStringLiteral("IdIngrediente")), integer(QStringLiteral("IdEquivalencia")),
                      real(QStringLiteral("Gramos"))},
                     {uniqueIndex(QStringLiteral("IndIngEqu"), QStringLiteral("IdIngrediente;IdEquivalencia")),
                      uniqueIndex(QStringLiteral("IndEquIng"), QStringLiteral("IdEquivalencia;IdIngrediente"))});
    all << catalogue(QStringLiteral("Equ"), TagEqu,
                     {integer(ID), text(Nombre, 30), text(QStringLiteral("Plural"), 30),
                      text(QStringLiteral("Ocultar"), 1), stamp()});
    all << linkTable(QStringLiteral("IngAle"), TagIngAle,
                     {integer(QStringLiteral("IdIngrediente")), integer(QStringLiteral("IdAlergenico"))},
                     {plainIndex(QStringLiteral("IndIngAle"), QStringLiteral("IdIngrediente;IdAlergenico")),
                      plainIndex(QStringLiteral("IndAleIng"), QStringLiteral("IdAlergenico;IdIngrediente"))});
    all << catalogue(QStringLiteral("Ale"), TagAle,
                     {integer(ID), text(Nombre, 30), integer(QStringLiteral("Oculto")), stamp()});
    {
        QList<Field> f{integer(QStringLiteral("Id")), text(Nombre, 45)};
        addFloats(f, QStringLiteral("Protidos Calcio Hierro Zinc Manganeso Vitaminab1 Vitaminab2 Vitaminab3 "
                                    "Vitaminab6 Folacina VitaminaB12 VitaminaC VitaminaA VitaminaD VitaminaE")
                         .split(u' '));
        f << stamp();
        all << catalogue(QStringLiteral("Irn"), TagIrn, f, true);
    }
    all << Table{QStringLiteral("Dic"), TagDic,
                 {integer(QStringLiteral("Id")), text(QStringLiteral("Key"), 99), memo(QStringLiteral("Texto")), stamp()},
                 {primaryIndex(QStringLiteral("IndKey"), QStringLiteral("Key")), stampIndex()}};
    all << catalogue(QStringLiteral("Formatos"), TagFormatos,
                     {integer(ID), text(Nombre, 50), memo(QStringLiteral("Exclusiones")),
                      memo(QStringLiteral("ComidasTextos")), memo(QStringLiteral("ListaCCA")),
                      memo(QStringLiteral("ListaComidas")), memo(QStringLiteral("ListaPlatos")), stamp()});
    all << Table{QStringLiteral("Lineas"), TagLineas,
                 {text(QStringLiteral("Key"), 19), memo(QStringLiteral("Texto")), stamp()},
                 {primaryIndex(QStringLiteral("IndKey"), QStringLiteral("Key")), stampIndex()}};
    all << Table{QStringLiteral("Borrados"), TagBorrados,
                 {integer(QStringLiteral("TagTabla")), integer(QStringLiteral("Id1")), integer(QStringLiteral("Id2")),
                  stamp()},
                 {primaryIndex(QStringLiteral("IndTagTablaId1Id2"), QStringLiteral("TagTabla;Id1;Id2")),
                  stampIndex()}};
    return all;
}

} // namespace

int Table::fieldIndex(const QString& fieldName) const
{
    if (!positions.isEmpty()) {
        if (const auto it = positions.constFind(fieldName); it != positions.constEnd())
            return *it;
        return positions.value(fieldName.toLower(), -1);
    }
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QStringList& nutrientColumns()
{
    static const QStringList all = leadingNutrients() + trailingNutrients();
    return all;
}

const QList<Table>& tables()
{
    static const QList<Table> all = [] {
        QList<Table> built = buildTables();
        for (Table& t : built)
            for (int i = 0; i < t.fields.size(); ++i) {
                if (!t.positions.contains(t.fields[i].name))
                    t.positions.insert(t.fields[i].name, i);
                if (!t.positions.contains(t.fields[i].name.toLower()))
                    t.positions.insert(t.fields[i].name.toLower(), i);
            }
        return built;
    }();
    return all;
}

const Table* tableByTag(int tag)
{
    for (const Table& t : tables())
        if (t.tag == tag)
            return &t;
    return nullptr;
}

const Table* tableByName(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const Table* tableByLetter(QChar letter)
{
    static const struct { char letter; int tag; } codes[] = {
        {'A', TagIngFam}, {'B', TagIngEqu}, {'C', TagRecIng}, {'D', TagDic}, {'E', TagEqu}, {'F', TagFam},
        {'G', TagGru}, {'H', TagRecPal}, {'I', TagIng}, {'J', TagRecGru}, {'K', TagIngAle}, {'L', TagAle},
        {'N', TagNut}, {'O', TagFormatos}, {'P', TagPal}, {'R', TagRec}, {'S', TagSit}, {'X', TagIrn},
    };
    for (const auto& c : codes)
        if (letter == QLatin1Char(c.letter))
            return tableByTag(c.tag);
    return nullptr;
}

const QList<AddedIndex>& indexesAddedOnOpening()
{
    static const QList<AddedIndex> all = {
        {QStringLiteral("Dic"), QStringLiteral("IndId"), {QStringLiteral("Id")}},
        {QStringLiteral("RecIng"), QStringLiteral("IndIdrecetaGramos"), {QStringLiteral("Idreceta"), QStringLiteral("Gramos")}},
        {QStringLiteral("Rec"), QStringLiteral("IndIdIngrediente"), {QStringLiteral("IdIngrediente")}},
    };
    return all;
}

db::TableDef tableDef(const Table& table)
{
    db::TableDef def;
    def.name = table.name;
    for (const Field& f : table.fields) {
        db::ColumnDef c;
        c.name = f.name;
        c.size = f.size;
        c.required = f.required;
        switch (f.type) {
        case FieldType::Integer: c.type = db::FieldType::Integer; break;
        case FieldType::SmallInt: c.type = db::FieldType::SmallInt; break;
        case FieldType::Float: c.type = db::FieldType::Float; break;
        case FieldType::Text: c.type = db::FieldType::Text; break;
        case FieldType::Memo: c.type = db::FieldType::Memo; break;
        case FieldType::Boolean: c.type = db::FieldType::Boolean; break;
        case FieldType::DateTime: c.type = db::FieldType::DateTime; break;
        }
        def.columns << c;
    }
    for (const Index& i : table.indexes)
        def.indexes << db::IndexDef{i.name, i.fields.join(u';'), i.primary, i.unique, i.caseInsensitive};
    return def;
}

QString fieldNameToText(const QString& column)
{
    QString s = column;
    return s.replace(u':', u'#');
}

QString textToFieldName(const QString& text)
{
    QString s = text;
    return s.replace(u'#', u':');
}

} // namespace BankSchema
