#pragma once
// Small files in the public USDA formats: an SR NUT_DATA.txt and the five
// FoodData Central CSV files with a translation list, written into a folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace UsdaFixture {

inline void escribe(const QString& path, const QByteArray& texto)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(texto);
}

// Food 1001: 203 = 10, 204 = 7, 205 = 7.5 (no bank nutrient), 301 = 24;
// food 1002: 203 = 2.
inline void escribeSR2016(const QString& carpeta)
{
    QDir().mkpath(carpeta);
    escribe(QDir(carpeta).filePath(QStringLiteral("NUT_DATA.txt")),
            "~01001~^~203~^10^16^\r\n~01001~^~204~^7^16^\r\n~01001~^~205~^7.5^\r\n~01001~^~301~^24^\r\n"
            "~01002~^~203~^2^\r\n");
}

// Foods 100 (cheddar, translated), 101 (milk, quoted quotes), 102 (apples);
// nutrients 1003 protein (203), 1004 fat (204), 1008 energy (208), 2000
// sugars (269); values of foods 100 and 101. Names as the archive writes
// them: "food.CSV" upper-case extension.
inline void escribeFdc2021(const QString& carpeta)
{
    QDir().mkpath(carpeta);
    const QDir d(carpeta);
    escribe(d.filePath(QStringLiteral("food_nutrient.CSV")),
            "\"id\",\"fdc_id\",\"nutrient_id\",\"amount\"\n"
            "\"1\",\"100\",\"1003\",\"24.9\"\n\"2\",\"100\",\"1004\",\"33.1\"\n\"3\",\"100\",\"9999\",\"1.5\"\n"
            "\"4\",\"101\",\"1003\",\"3.15\"\n\"5\",\"101\",\"1008\",\"61\"\n");
    escribe(d.filePath(QStringLiteral("food.CSV")), "\"fdc_id\",\"data_type\",\"description\"\n"
                                                    "\"100\",\"sr_legacy_food\",\"Cheese, cheddar, KRAFT, sliced\"\n"
                                                    "\"101\",\"sr_legacy_food\",\"Milk, \"\"whole\"\", 3.25%\"\n"
                                                    "\"102\",\"sr_legacy_food\",\"Apples, raw, with skin\"\n");
    escribe(d.filePath(QStringLiteral("nutrient.CSV")), "\"id\",\"name\",\"unit_name\",\"nutrient_nbr\"\n"
                                                        "\"1003\",\"Protein\",\"G\",\"203\"\n"
                                                        "\"1004\",\"Total lipid (fat)\",\"G\",\"204\"\n"
                                                        "\"1008\",\"Energy\",\"KCAL\",\"208\"\n"
                                                        "\"2000\",\"Sugars, total\",\"G\",\"269\"\n");
    escribe(d.filePath(QStringLiteral("foundation_food.csv")), "\"fdc_id\",\"NDB_number\"\n\"102\",\"9003\"\n");
    escribe(d.filePath(QStringLiteral("sr_legacy_food.csv")),
            "\"fdc_id\",\"NDB_number\"\n\"100\",\"1009\"\n\"101\",\"1077\"\n");
    escribe(d.filePath(QStringLiteral("Ingrediente2Trans_1.TXT")), "Cheese, cheddar\nApples, raw, with skin\n");
    escribe(d.filePath(QStringLiteral("Ingrediente2Trans_1sp.TXT")), "Queso cheddar\nManzana cruda con piel\n");
}

} // namespace UsdaFixture
