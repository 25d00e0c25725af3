#include "attrdb/orv_db_linked_edits.h"

#include "attrdb/orv_db.h"

bool OrvDbWritesLinkBack(const OrvDb& table) {
  const OrvAdoLink& link = table.GetAdoLink();
  return table.IsAdoLinked() && link.Connect.find(u"{SQL Server}") != std::u16string::npos && (link.Options & 2) != 0;
}

bool OrvDbLinkDropsEdits(const OrvDb& table) {
  return (table.IsAdoLinked() || table.IsDaoLinked()) && !OrvDbWritesLinkBack(table);
}

std::u16string OrvDbLinkedEditRefusal(const OrvDb& table) {
  std::u16string source;
  if (table.IsAdoLinked()) {
    const OrvAdoLink& link = table.GetAdoLink();
    source = link.Mode == 1 ? link.TableName : link.Mode == 3 ? link.ProcName : u"SQL";
  } else {
    const OrvDaoLink& link = table.GetDaoLink();
    source = link.TableName.empty() ? link.Path : link.Path.empty() ? link.TableName : link.Path + u" : " + link.TableName;
  }
  std::u16string title = table.GetTitle();
  if (title.empty()) title = u"属性テーブル";
  return u"「" + title + u"」は外部データベースの表「" + source +
         u"」にリンクされています。\r\nこの表のレコードは開くたびにデータベースから読み直されます。"
         u"\r\n編集した値はデータベースへ書き戻されないため、編集・登録できません。";
}
