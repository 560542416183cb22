/*
 * Emits one JSON document in three parts that are valid only when joined in order: the head from
 * `begin`, one object a point, the closing brackets from `end`. JsonWriter finishes whole
 * documents, so the head and each point lose their tail before more text follows. `point` keeps no
 * state and goes by the index alone, so threads may format pieces in any order.
 */
#include "sweep/json.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "frontend/json_writer.h"
#include "frontend/run_json.h"

#ifndef VIST_VERSION
#define VIST_VERSION "unknown"
#endif

namespace vist {

namespace {

using Layout = JsonWriter::Layout;

class JsonSweepWriter : public SweepWriter {
 public:
  JsonSweepWriter(const SweepPlan& plan, SweepSource source) : plan_(plan), source_(std::move(source)) {}

  void begin(std::string& out) override {
    // The head is a document of its own, opened again for the points.
    std::string head;
    JsonWriter json(head);
    json.begin_object();
    json.key("version").string(VIST_VERSION);
    json.key("sweep").begin_object();
    json.key("answers").begin_object();
    for (std::size_t a = 0; a < 3; ++a) {
      const AnswerRange& answer = plan_.answers[a];
      json.key(answer_names[a]);
      // A range becomes an object and a fixed answer a plain string, so readers tell them apart by
      // type; 0:0.6:0.01 gives 61 as its points.
      if (answer.is_range()) {
        json.begin_object(Layout::line);
        json.key("from").string(answer.from_text());
        json.key("to").string(answer.to_text());
        json.key("step").string(answer.step_text());
        json.key("points").number(std::uint64_t{answer.count()});
        json.end_object();
      } else {
        json.string(answer.text());
      }
    }
    json.key("system").string(plan_.system);
    json.key("contract").string(plan_.contract);
    json.end_object();
    json.key("varied").begin_array(Layout::line);
    for (const Answer a : plan_.varied) json.string(answer_names[static_cast<std::size_t>(a)]);
    json.end_array();
    json.key("points").number(std::uint64_t{plan_.count});
    write_scoring_system(json, plan_.pair);
    json.key("tables_folder").string(source_.tables_folder);
    json.end_object();
    json.end_object();
    // "...\n}\n": the last member is followed by the points.
    head.resize(head.size() - 3);
    // The cut removed the outer closing brace with the line feeds around it, so this comma
    // continues the same object; `end` closes it.
    out.append(head).append(",\n  \"points\": [\n");
  }

  void point(const PointResult& p, std::string& out) const override {
    // The comma goes before a point, since a point cannot know whether it is the last.
    if (p.index > 0) out.append(",\n");
    out.append("    ");
    JsonWriter json(out);
    json.begin_object(Layout::line);
    json.key("typed").begin_object();
    for (std::size_t a = 0; a < 3; ++a) json.key(answer_names[a]).string(p.typed[a]);
    json.end_object();
    write_run_members(json, *p.outcome, false);
    json.end_object();
    out.pop_back();  // the document's line feed: the points go on
  }

  void end(std::string& out) override { out.append("\n  ]\n}\n"); }

 private:
  // Held by reference: the plan must outlive the writer.
  const SweepPlan& plan_;
  SweepSource source_;
};

}  // namespace

std::unique_ptr<SweepWriter> make_json_writer(const SweepPlan& plan, const SweepSource& source) {
  return std::make_unique<JsonSweepWriter>(plan, source);
}

}  // namespace vist
