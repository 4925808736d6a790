/*
 * Reads a finished .xlsx file and returns its content as a JSON object for tests to compare.
 * ReadWorkbook hands the script and the file name to a python3 process, waits for it and parses
 * what it prints. The script leaves its errors uncaught, so a part it needs but cannot find ends
 * it with a non-zero code and the caller gets an empty object.
 */
#pragma once
// A peer reads a workbook back: Python's zipfile and XML parser take the
// .xlsx apart and report every sheet's cells (value, type and look),
// formulas, merged blocks, panes, selection, page setup and column widths
// as JSON. Nothing of the writer is used to read its own output.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace xlsxpeer {

// The result has one array, "sheets". In each sheet "cells" is keyed by reference such as "B2" and
// holds the type "t", the value "v" and the look. Values are texts as stored, so a number arrives
// as a string, and an empty cell as null. Shared and inline strings are joined from their runs.
// "formulas" is a count, and "v" of a formula cell is its stored result. "fill" is empty unless
// the pattern is solid, and "border" goes left, right, top, bottom. Missing panes, page setup or
// margins give empty objects.
inline constexpr char kScript[] = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
N = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
     'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
z = zipfile.ZipFile(sys.argv[1])
def x(name):
    return ET.fromstring(z.read(name))
strings = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in x('xl/sharedStrings.xml').findall('m:si', N):
        strings.append(''.join(t.text or '' for t in si.iter('{%s}t' % N['m'])))
styles = x('xl/styles.xml')
fonts = styles.findall('m:fonts/m:font', N)
fills = styles.findall('m:fills/m:fill', N)
borders = styles.findall('m:borders/m:border', N)
numfmts = {n.get('numFmtId'): n.get('formatCode') for n in styles.findall('m:numFmts/m:numFmt', N)}
xfs = styles.findall('m:cellXfs/m:xf', N)
def look(i):
    xf = xfs[i]
    f = fonts[int(xf.get('fontId', 0))]
    fill = fills[int(xf.get('fillId', 0))].find('m:patternFill', N)
    fg = fill.find('m:fgColor', N) if fill is not None else None
    b = borders[int(xf.get('borderId', 0))]
    side = lambda s: (b.find('m:' + s, N).get('style') or '') if b.find('m:' + s, N) is not None else ''
    al = xf.find('m:alignment', N)
    return {'bold': f.find('m:b', N) is not None,
            'size': float(f.find('m:sz', N).get('val')),
            'font': f.find('m:name', N).get('val'),
            'fill': (fg.get('rgb') if fg is not None else '') if fill is not None and fill.get('patternType') == 'solid' else '',
            'border': [side('left'), side('right'), side('top'), side('bottom')],
            'numfmt': numfmts.get(xf.get('numFmtId'), ''),
            'wrap': al is not None and al.get('wrapText') == '1'}
book = x('xl/workbook.xml')
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))}
out = {'sheets': []}
for s in book.findall('m:sheets/m:sheet', N):
    ws = x('xl/' + rels[s.get('{%s}id' % N['r'])])
    sheet = {'name': s.get('name'), 'cells': {}, 'formulas': 0, 'merges': [], 'cols': []}
    for c in ws.iter('{%s}c' % N['m']):
        t = c.get('t', 'n')
        v = c.find('m:v', N)
        if c.find('m:f', N) is not None:
            sheet['formulas'] += 1
        if t == 's':
            val = strings[int(v.text)]
        elif t == 'inlineStr':
            val = ''.join(e.text or '' for e in c.iter('{%s}t' % N['m']))
        else:
            val = v.text if v is not None else None
        cell = look(int(c.get('s', 0)))
        cell.update({'t': t, 'v': val})
        sheet['cells'][c.get('r')] = cell
    sheet['merges'] = [m.get('ref') for m in ws.findall('m:mergeCells/m:mergeCell', N)]
    pane = ws.find('m:sheetViews/m:sheetView/m:pane', N)
    sheet['pane'] = dict(pane.attrib) if pane is not None else {}
    sel = ws.findall('m:sheetViews/m:sheetView/m:selection', N)
    sheet['selection'] = [e.get('sqref') for e in sel]
    ps = ws.find('m:pageSetup', N)
    sheet['page'] = dict(ps.attrib) if ps is not None else {}
    pm = ws.find('m:pageMargins', N)
    sheet['margins'] = dict(pm.attrib) if pm is not None else {}
    spr = ws.find('m:sheetPr/m:pageSetUpPr', N)
    sheet['fitToPage'] = spr is not None and spr.get('fitToPage') == '1'
    for col in ws.findall('m:cols/m:col', N):
        sheet['cols'].append({'min': int(col.get('min')), 'max': int(col.get('max')),
                              'width': float(col.get('width'))})
    out['sheets'].append(sheet)
print(json.dumps(out))
)PY";

// The workbook as the peer reads it; an empty object when python3 is not
// there or cannot read the file (`error` then says why).
inline QJsonObject ReadWorkbook(const QString& fileName, QString* error)
{
  // Looks through PATH. The path found is used for the start, so what was checked is also what
  // runs.
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) {
    *error = "python3 is not installed";
    // The empty object has no "sheets" key, which sets it apart from a workbook that was read.
    return {};
  }
  QProcess process;
  // The arguments go over as a list without a shell, so spaces or quotes in the file name need no
  // escaping. After -c the next argument is sys.argv[1], which the script opens.
  process.start(python, {"-c", kScript, fileName});
  // Waits up to 60 seconds. The call also returns false when the process could not be started, so
  // that case ends here too.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    *error = QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  // The output is complete once the process has finished. Text that is not JSON gives a null
  // document, whose object is empty. On success `error` is left as it was, so the caller should
  // pass it in empty.
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

}  // namespace xlsxpeer
