// 見本の調査テーブルのスクリプト
// CopyPic: 情報シート(A1形式のセル、タブ、値を1行ずつ)に現在のレコードの値を書き込む
// 引数: first(空), names(フィールド名), raw(値), shown(表示値), book(情報シートのパス)
// 種別の辞書と調査員は見本の定義ファイル(sample_definition.txt)と同じ
var kKinds = { '1': '道路標識', '2': '街灯', '3': '消火栓', '4': 'マンホール' };
var kStaff = { '901': '調査員名1', '902': '調査員名2' };

function CopyPic(first, names, raw, shown, book) {
  var n = names.split('\t'), v = raw.split('\t'), s = shown.split('\t');
  function at(name) {
    for (var i = 0; i < n.length; ++i) if (n[i] == name) return i;
    return -1;
  }
  function text(name) {
    var i = at(name);
    return i < 0 || s[i] === undefined ? '' : s[i];
  }
  function value(name) {
    var i = at(name);
    return i < 0 || v[i] === undefined ? '' : v[i];
  }
  function named(table, name) {
    var code = value(name);
    return table.hasOwnProperty(code) ? table[code] : text(name);
  }
  function checked(name) {
    var i = at(name);
    return i >= 0 && (v[i] == '1' || v[i] == '-1' || v[i] == 'true');
  }
  function today() {
    var d = new Date();
    var two = function (k) { return (k < 10 ? '0' : '') + k; };
    return d.getFullYear() + '/' + two(d.getMonth() + 1) + '/' + two(d.getDate());
  }
  var state = '';
  var states = ['良好', '要補修', '要撤去'];
  for (var k = 0; k < states.length; ++k) if (checked('@' + states[k])) state = states[k];
  var width = text('@幅員m');
  var date = text('@点検日');
  var rows = [
    ['B2', text('UID')],
    ['B3', named(kKinds, '@種別')],
    ['B4', state],
    ['B5', width == '' ? '' : width + ' m'],
    ['B6', text('@所見')],
    ['B7', date == '' ? today() : date],
    ['B8', named(kStaff, 'StaffID')]
  ];
  var lines = [];
  for (var r = 0; r < rows.length; ++r) lines.push(rows[r][0] + '\t' + rows[r][1]);
  return lines.join('\r\n');
}
