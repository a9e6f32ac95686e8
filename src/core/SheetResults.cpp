/*
 * Turns a kept sheet and its newest results into rows of text and writes them out as CSV.
 * forward() and reverse() pair each result table's columns with their titles, and forKind picks
 * one by the sheet's kind. walk sends the title row first, then pads and extends each row that
 * SourceSheets::walkRows yields. writeCsv feeds walk's rows into a QSaveFile a block at a time.
 */
#include "SheetResults.h"

#include "FileErrors.h"
#include "StoreColumns.h"

#include <QSaveFile>

namespace SheetResults {

ResultColumns forward()
{
    namespace Col = StoreColumns::Geocoding;
    return {Col::Table,
            {Col::Longitude, Col::Latitude, Col::LngLat, Col::Precise, Col::Confidence, Col::Level, Col::AddressDetail,
             Col::Status},
            {QStringLiteral("经度"), QStringLiteral("纬度"), QStringLiteral("经纬度"), QStringLiteral("精确度"),
             QStringLiteral("可信度"), QStringLiteral("级别"), QStringLiteral("参考地址"), QStringLiteral("状态")}};
}

ResultColumns reverse()
{
    namespace Col = StoreColumns::ReverseGeocoding;
    return {Col::Table,
            {Col::Address, Col::Province, Col::City, Col::District, Col::Street, Col::StreetNumber, Col::Business,
             Col::CityCode, Col::Status},
            {QStringLiteral("地址"), QStringLiteral("省份"), QStringLiteral("城市"), QStringLiteral("区县"),
             QStringLiteral("街道"), QStringLiteral("门牌号"), QStringLiteral("周围商圈"), QStringLiteral("城市代码"),
             QStringLiteral("状态")}};
}

ResultColumns forKind(const QString& kind)
{
    return kind == SourceSheets::reverseKind() ? reverse() : forward();
}

Outcome walk(ResultStore* store, const SourceSheets::Sheet& sheet, const ResultColumns& columns,
             const std::function<bool(const QStringList& cells)>& sink)
{
    const qsizetype width = sheet.titles.size();
    // A sink that refuses the title row ends the walk with success and no rows read.
    if (!sink(sheet.titles + columns.titles))
        return {};
    return SourceSheets::walkRows(store, sheet.id, columns.table, columns.fields,
                                  [&](const SourceSheets::RowWithResult& r) {
                                      // Every row as wide as the title row, so the results line up.
                                      QStringList cells = r.row.cells.mid(0, qMax(width, r.row.cells.size()));
                                      // A row shorter than the titles is padded with empty cells;
                                      // a longer one keeps every cell.
                                      while (cells.size() < width)
                                          cells.append(QString());
                                      if (r.result) {
                                          cells += *r.result;
                                      } else {
                                          // With no result row, every result column but the last
                                          // (the status) is left empty and the status says 未查询:
                                          // for forward()'s 8 fields, that is 7 empty cells and
                                          // then the status.
                                          for (qsizetype i = 0; i + 1 < columns.fields.size(); ++i)
                                              cells.append(QString());
                                          cells.append(notLookedUp());
                                      }
                                      return sink(cells);
                                  });
}

namespace {
void appendCsvCell(QByteArray& line, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // A cell with no comma, quote, CR or LF goes in bare; otherwise it is wrapped in quotes and
    // each quote is doubled, so a"b becomes "a""b".
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r')) {
        line += bytes;
        return;
    }
    line += '"';
    line += QByteArray(bytes).replace('"', "\"\"");
    line += '"';
}
} // namespace

Outcome writeCsv(ResultStore* store, const SourceSheets::Sheet& sheet, const ResultColumns& columns,
                 const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileErrors::writeFailure(file, path);
    // Written a megabyte at a time.
    QByteArray block("\xEF\xBB\xBF");
    const Outcome walked = walk(store, sheet, columns, [&](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                block += ',';
            appendCsvCell(block, cells.at(i));
        }
        block += "\r\n";
        // 1 << 20 is 1048576 bytes: once the block reaches that, it is written and refilled from
        // empty, so memory stays near one block however long the sheet.
        if (block.size() >= (1 << 20)) {
            file.write(block);
            block.resize(0);
        }
        return true;
    });
    if (!walked) {
        // On a failed walk the partial output is thrown away, and any file already at the path
        // stays as it was.
        file.cancelWriting();
        return walked;
    }
    // The last, partly filled block; commit then puts the whole file in place at once.
    file.write(block);
    if (!file.commit())
        return FileErrors::writeFailure(file, path);
    return {};
}

} // namespace SheetResults
