// Maps catalog entries (registered class names) to constructors. Each content
// folder registers its classes explicitly, so nothing depends on static
// initialisers, and a name that is not registered is an ordinary miss: data
// never names code that runs.
#pragma once

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/definitions/shared_row.h"

namespace wf {

class ContentTexts;

class DefinitionTable {
 public:
  // Which base hooks a definition overrides. A class knows it at compile time;
  // a row class answers for each row (static Hooks hooks_of(const Row&), and
  // names itself as RowClass so that its subclasses' own hooks still count).
  struct Hooks {
    bool before = false;
    bool on_acquired = false;
    bool react = false;
    // A hook the stat assembly, the build snapshot or the grant sync asks;
    // unknown counts as overriding.
    bool build_hooks = true;
    // A hook the stat assembly asks may read more than the definition and
    // its instance's progress; unknown counts as reading more.
    bool stat_hooks_read_run = true;
    // A hook the stat assembly or the build snapshot asks besides modifiers()
    // (luck, scales, carries, conversions, exchanges, tag contributions);
    // unknown counts as overriding.
    bool beyond_modifiers = true;
    // Short of reading only the progress, the stat hooks read only what the
    // definition declares (declared_stat_reads()); unknown counts as not.
    bool declared_reads = false;
    // on_journey_cycle() reads only the instance, the owner's build, tag
    // counts and level, the generator and the cycle rate (a row's cycle_reads_build);
    // unknown counts as reading more.
    bool cycle_reads_build = false;
    // before() reads only what ContentDefinition::before_reads_question()
    // allows (a row's before_reads_question); unknown counts as reading more.
    bool before_reads_question = false;
    // react() reads only what ContentDefinition::react_reads_fact() allows (a
    // row's react_reads_fact); unknown counts as reading more.
    bool react_reads_fact = false;
    // Short of that, what ContentDefinition::react_reads_owner() allows.
    bool react_reads_owner = false;
    // Short of that, what ContentDefinition::react_reads_sides() allows.
    bool react_reads_sides = false;
    // A hook the grant sync asks, and suspensions of other sources; unknown
    // counts as overriding. A row answers them only where its class has them.
    bool grants = true;
    bool suspends = true;

    constexpr Hooks operator|(const Hooks& other) const {
      return {before || other.before,
              on_acquired || other.on_acquired,
              react || other.react,
              build_hooks || other.build_hooks,
              stat_hooks_read_run || other.stat_hooks_read_run,
              beyond_modifiers || other.beyond_modifiers,
              declared_reads && other.declared_reads,  // what both vouch for
              cycle_reads_build && other.cycle_reads_build,
              before_reads_question && other.before_reads_question,
              react_reads_fact && other.react_reads_fact,
              react_reads_owner && other.react_reads_owner,
              react_reads_sides && other.react_reads_sides,
              grants || other.grants,
              suspends || other.suspends};
    }
  };
  // texts: the catalog's text files, or null where there are none.
  using Constructor = std::function<std::unique_ptr<ContentDefinition>(const ContentTexts* texts)>;

  // What T declares itself, beneath Base: a subclass of a row class keeps
  // the hooks it adds to those its row answers for.
  template <class T, class Base>
  static constexpr Hooks hooks_below() {
    return {.before = detail::declared_below<Base>(&T::before),
            .on_acquired = detail::declared_below<Base>(&T::on_acquired),
            .react = detail::declared_below<Base>(&T::react),
            .build_hooks = overrides_build_hooks_v<T, Base>,
            .stat_hooks_read_run = overrides_build_hooks_v<T, Base>,
            .beyond_modifiers = overrides_hooks_beyond_modifiers_v<T, Base>,
            .grants = overrides_grant_hooks_v<T, Base>,
            .suspends = detail::overrides_suspension<T, Base>()};
  }

  template <class T>
  static constexpr Hooks class_hooks() {
    return {.before = overrides_before_v<T>,
            .on_acquired = overrides_on_acquired_v<T>,
            .react = overrides_react_v<T>,
            .build_hooks = overrides_build_hooks_v<T>,
            .stat_hooks_read_run = overrides_build_hooks_v<T>,
            .beyond_modifiers = overrides_hooks_beyond_modifiers_v<T>,
            .grants = overrides_grant_hooks_v<T>,
            .suspends = detail::overrides_suspension<T, ContentDefinition>()};
  }

  template <class T>
  void add(std::string class_path) {
    static_assert(std::is_base_of_v<ContentDefinition, T>);
    // A class that takes the texts (its own name and lines) is made with them.
    add_constructor(
        std::move(class_path),
        [](const ContentTexts* texts) {
          if constexpr (std::is_constructible_v<T, const ContentTexts*>)
            return std::unique_ptr<ContentDefinition>(new T(texts));
          else
            return std::unique_ptr<ContentDefinition>(new T());
        },
        class_hooks<T>());
  }

  // A parametrised class: the entry names one row, made as T(row) from a copy,
  // or as T(row, texts) when T takes the texts; a T that takes the shared row
  // keeps the table's copy instead of one of its own.
  template <class T, class Row>
  void add(std::string class_path, const Row& row) {
    static_assert(std::is_base_of_v<ContentDefinition, T>);
    Hooks hooks = class_hooks<T>();
    if constexpr (requires { T::hooks_of(row); }) {
      const Hooks of_class = hooks;
      const Hooks of_row = T::hooks_of(row);
      const Hooks below = hooks_below<T, typename T::RowClass>();
      hooks = of_row | below;
      // What the class does not override, none of its rows can.
      hooks.grants = hooks.grants && of_class.grants;
      hooks.suspends = hooks.suspends && of_class.suspends;
      hooks.beyond_modifiers = hooks.beyond_modifiers && of_class.beyond_modifiers;
      // A subclass's own stat hooks read what the row does not declare.
      hooks.declared_reads = of_row.declared_reads && !below.build_hooks;
      // And its own cycle hook reads what the row does not declare.
      hooks.cycle_reads_build = of_row.cycle_reads_build &&
                                !detail::declared_below<typename T::RowClass>(&T::on_journey_cycle);
      // The same of its own before().
      hooks.before_reads_question =
          of_row.before_reads_question && !detail::declared_below<typename T::RowClass>(&T::before);
      // And of its own react().
      hooks.react_reads_fact =
          of_row.react_reads_fact && !detail::declared_below<typename T::RowClass>(&T::react);
      hooks.react_reads_owner =
          of_row.react_reads_owner && !detail::declared_below<typename T::RowClass>(&T::react);
      hooks.react_reads_sides =
          of_row.react_reads_sides && !detail::declared_below<typename T::RowClass>(&T::react);
    }
    add_constructor(
        std::move(class_path),
        [row = share(row)](const ContentTexts* texts) {
          if constexpr (std::is_constructible_v<T, SharedRow<Row>, const ContentTexts*>)
            return std::unique_ptr<ContentDefinition>(new T(row, texts));
          else if constexpr (std::is_constructible_v<T, const Row&, const ContentTexts*>)
            return std::unique_ptr<ContentDefinition>(new T(*row, texts));
          else
            return std::unique_ptr<ContentDefinition>(new T(*row));
        },
        hooks);
  }

  // While one stands, the rows of a table of the program's own (an array of
  // static storage, which outlives every definition) are shared in place
  // instead of copied: rows are large, and there are a thousand of them.
  // ROWS is a template argument so that it can only name an object of static
  // storage, never a local one.
  template <const auto& ROWS>
  class KeptRows {
   public:
    explicit KeptRows(DefinitionTable& table) : table_(table), begin_(table.kept_begin_), end_(table.kept_end_) {
      table.kept_begin_ = std::begin(ROWS);
      table.kept_end_ = std::end(ROWS);
    }
    ~KeptRows() {
      table_.kept_begin_ = begin_;
      table_.kept_end_ = end_;
    }
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

   private:
    DefinitionTable& table_;
    const void* begin_;
    const void* end_;
  };

  // One definition of a row class made outside any table (a test's fixture),
  // with its hooks set as a table would set them.
  template <class T, class Row>
  static std::unique_ptr<ContentDefinition> make_row(const Row& row, const ContentTexts* texts) {
    DefinitionTable table;
    table.add<T>("row", row);
    return table.make("row", texts);
  }

  // A new definition of the class, or null for a name that is not registered.
  std::unique_ptr<ContentDefinition> make(std::string_view class_path, const ContentTexts* texts = nullptr) const;
  bool contains(std::string_view class_path) const;
  size_t size() const { return entries_.size(); }
  // Every registered name, sorted.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    Constructor constructor;
    Hooks hooks;
  };
  void add_constructor(std::string class_path, Constructor constructor, Hooks hooks);
  // The row itself when it lies in the kept table, else a copy of it.
  template <class Row>
  SharedRow<Row> share(const Row& row) const {
    const std::less<const void*> before;
    const bool kept = kept_begin_ != nullptr && !before(&row, kept_begin_) && !before(kept_end_, &row + 1);
    return kept ? SharedRow<Row>(SharedRow<Row>(), &row) : std::make_shared<const Row>(row);
  }

  std::unordered_map<std::string, Entry> entries_;
  const void* kept_begin_ = nullptr;
  const void* kept_end_ = nullptr;
};

}  // namespace wf
