/*
 * Runs statements with named parameters on the session's connection and remembers the key of the
 * last insert per table. Execute turns the names into the vendor's markers and sends an INSERT on
 * to ExecuteInsert, which asks TableHasColumn whether the database can return a key. The
 * remembered keys and the cached column names are both stored under the table name in lower case.
 */
#include "dataset/Session.h"

#include <algorithm>

#include "Rtl.h"
#include "SqlText.h"

namespace {

std::string KeyOfTable(std::string_view table) { return LowerAscii(table); }

}  // namespace

TDbConnection& TDbSession::Connection() const {
  if (connection_ == nullptr) throw EDatabaseError("No database connection");
  return *connection_;
}

TDbResult TDbSession::Execute(const std::string& sql, const TParams& params) {
  TDbConnection& connection = Connection();
  const TParsedStatement parsed =
      ParseNamedParameters(sql, [&](std::size_t n) { return connection.ParameterMarker(n); });
  std::vector<TDbValue> values;
  values.reserve(parsed.Occurrences.size());
  // One value goes out per place in the text, not per name: with Occurrences 0, 1, 0 the first
  // parameter's value is bound twice.
  for (const std::size_t index : parsed.Occurrences) {
    const std::string& name = parsed.Names[index];
    const TParam* param = params.FindParam(name);
    if (param == nullptr || !param->Assigned()) throw EDatabaseError("No value for parameter '" + name + "'");
    values.push_back(param->Value());
  }
  const std::string table = InsertTargetTable(parsed.Text);
  if (!table.empty()) return ExecuteInsert(table, parsed.Text, values);
  return connection.Run(parsed.Text, values);
}

TDbResult TDbSession::ExecuteInsert(const std::string& table, const std::string& sql,
                                    const std::vector<TDbValue>& values) {
  TDbConnection& connection = Connection();
  // Without a dnkey column there is no key to ask for, and LastInsertKey stays as it was for this
  // table.
  if (!TableHasColumn(table, "dnkey")) return connection.Run(sql, values);
  try {
    TDbResult result = connection.RunInsertReturningKey(sql, values, "dnkey");
    int key = 0;
    if (!result.Rows.empty() && !result.Rows.back().empty() && !result.Rows.back().front().Null) {
      key = static_cast<int>(result.Rows.back().front().Int);
    }
    RememberInsertKey(table, key);
    return result;
  } catch (...) {
    // The 0 replaces the key of an earlier insert, so that a caller cannot take that one for the
    // key of the row that failed.
    RememberInsertKey(table, 0);
    throw;
  }
}

std::optional<int> TDbSession::LastInsertKey(std::string_view table) const {
  const auto found = lastKeys_.find(KeyOfTable(table));
  if (found == lastKeys_.end()) return std::nullopt;
  return found->second;
}

void TDbSession::RememberInsertKey(std::string_view table, int key) { lastKeys_[KeyOfTable(table)] = key; }

bool TDbSession::TableHasColumn(const std::string& table, std::string_view column) {
  const std::string key = KeyOfTable(table);
  auto found = keyColumns_.find(key);
  if (found == keyColumns_.end()) {
    // The condition 1 = 0 matches no row, so the query brings back just the column list.
    std::vector<std::string> names;
    // A table that is not there has no columns; its insert then fails itself.
    LeesTenzijOntbrekend(*this, [&] {
      // The table name comes from the statement the service itself wrote.
      const TDbResult result = Connection().Run("select * from " + table + " where 1 = 0", {});
      for (const TDbColumn& c : result.Columns) names.push_back(LowerAscii(c.Name));
    });
    // A missing table is cached too, with an empty list, until Attach clears the cache. Other
    // errors of the read have left by exception before this line, so the next call asks again.
    found = keyColumns_.emplace(key, std::move(names)).first;
  }
  const std::string wanted = LowerAscii(column);
  return std::find(found->second.begin(), found->second.end(), wanted) != found->second.end();
}
