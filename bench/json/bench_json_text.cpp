// Readable text of a query-sized data set: our writer against RapidJSON's PrettyWriter (two-blank
// indent) and nlohmann's dump(2), all on the same rows.
#include "bench/support/Targets.h"
#include "platform/json/Json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

using korva::json::Json;

namespace {

constexpr int Rows = 100000;

/// One column of the data set: a name and a generator of its value for a row.
using Value = std::variant<std::int64_t, double, std::string>;
struct Column {
    const char* name;
    Value (*make)(std::mt19937& random, int row);
};

const std::array<Column, 15> Columns = {{
    {"id_carcaca_pesagem", [](std::mt19937&, int row) -> Value { return std::int64_t{1000000 + row}; }},
    {"id_lote_abate", [](std::mt19937&, int row) -> Value { return std::int64_t{5000 + row / 500}; }},
    {"id_classificacao_pesagem", [](std::mt19937& r, int) -> Value { return std::int64_t(r() % 12); }},
    {"carcaca1", [](std::mt19937&, int row) -> Value { return std::int64_t{row * 2 + 1}; }},
    {"carcaca2", [](std::mt19937&, int row) -> Value { return std::int64_t{row * 2 + 2}; }},
    {"peso1",
     [](std::mt19937& r, int) -> Value { return std::round((90 + r() % 60000 / 1000.0) * 100) / 100; }},
    {"peso2",
     [](std::mt19937& r, int) -> Value { return std::round((90 + r() % 60000 / 1000.0) * 100) / 100; }},
    {"tara", [](std::mt19937& r, int) -> Value { return (r() % 40) / 10.0; }},
    {"fator", [](std::mt19937& r, int) -> Value { return std::uniform_real_distribution<>(0, 1)(r); }},
    {"data_pesagem",
     [](std::mt19937&, int row) -> Value {
         char text[32];
         std::snprintf(text, sizeof text, "2024-03-%02d %02d:%02d:%02d", 1 + row % 28, row / 3600 % 24,
                       row / 60 % 60, row % 60);
         return std::string(text);
     }},
    {"origem", [](std::mt19937& r, int) -> Value { return std::string(r() % 2 ? "BALANCA" : "MANUAL"); }},
    {"modificado", [](std::mt19937& r, int) -> Value { return std::string(r() % 2 ? "S" : "N"); }},
    {"nome_terminal", [](std::mt19937& r, int) -> Value { return "TERMINAL-" + std::to_string(r() % 8); }},
    {"observacao",
     [](std::mt19937& r, int) -> Value {
         return std::string(r() % 4 ? "Carcaça sem ocorrência" : "Lote 12/3 \"revisar\" na saída");
     }},
    {"id_tipificacao_carcaca", [](std::mt19937& r, int) -> Value { return std::int64_t(r() % 9); }},
}};

template <typename Visit> void forEachCell(Visit&& visit) {
    std::mt19937 random(42);
    for (int row = 0; row < Rows; ++row)
        for (std::size_t c = 0; c < Columns.size(); ++c)
            visit(row, c, Columns[c].make(random, row));
}

const Json& nlohmannRows() {
    static const Json rows = [] {
        Json body = Json::object();
        Json& list = body["carcaca_pesagem"] = Json::array();
        forEachCell([&](int, std::size_t c, const Value& value) {
            if (c == 0)
                list.push_back(Json::object());
            std::visit([&](const auto& v) { list.back()[Columns[c].name] = v; }, value);
        });
        return body;
    }();
    return rows;
}

const rapidjson::Document& rapidRows() {
    static const rapidjson::Document rows = [] {
        rapidjson::Document body(rapidjson::kObjectType);
        auto& allocator = body.GetAllocator();
        rapidjson::Value list(rapidjson::kArrayType);
        rapidjson::Value row;
        forEachCell([&](int, std::size_t c, const Value& value) {
            if (c == 0)
                row.SetObject();
            rapidjson::Value cell;
            if (auto i = std::get_if<std::int64_t>(&value))
                cell.SetInt64(*i);
            else if (auto d = std::get_if<double>(&value))
                cell.SetDouble(*d);
            else
                cell.SetString(std::get<std::string>(value).c_str(), allocator);
            row.AddMember(rapidjson::StringRef(Columns[c].name), cell, allocator);
            if (c + 1 == Columns.size())
                list.PushBack(row, allocator);
        });
        body.AddMember("carcaca_pesagem", list, allocator);
        return body;
    }();
    return rows;
}

/// Thread CPU per run of each writer that a target compares, by benchmark name.
std::map<std::string, double>& cpuPerRun() {
    static std::map<std::string, double> all;
    return all;
}

/// Times the whole loop in thread CPU and keeps the time per run.
class CpuPerRun {
public:
    CpuPerRun(benchmark::State& state, std::string name)
        : state_(state), name_(std::move(name)), start_(korva::bench::threadCpuMs()) {}
    ~CpuPerRun() {
        cpuPerRun()[name_] = (korva::bench::threadCpuMs() - start_) / double(state_.iterations());
    }

private:
    benchmark::State& state_;
    std::string name_;
    double start_;
};

void BM_KorvaReadableText(benchmark::State& state) {
    const Json& rows = nlohmannRows();
    std::size_t bytes = 0;
    const CpuPerRun cpu(state, "korva.fresh");
    for (auto _ : state) {
        QByteArray text = korva::json::readableText(rows);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_KorvaReadableText)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWriter(benchmark::State& state) {
    const rapidjson::Document& rows = rapidRows();
    std::size_t bytes = 0;
    const CpuPerRun cpu(state, "rapidjson.fresh");
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        rows.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_RapidJsonPrettyWriter)->Unit(benchmark::kMillisecond);

// The same writers into a buffer kept from the previous run: the pure cost of writing. In a fresh buffer,
// as callers use them, each side also pays for its own way of growing it: ours sizes it once from an
// estimate, RapidJSON and nlohmann grow theirs step by step, copying and faulting in new pages.
// `write` fills its kept buffer and returns the bytes written; its first run, untimed, sizes the buffer.
template <typename Write> void writeReused(benchmark::State& state, std::string name, Write write) {
    const std::size_t bytes = write();
    {
        const CpuPerRun cpu(state, std::move(name));
        for (auto _ : state)
            write();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_KorvaReadableTextReusedBuffer(benchmark::State& state) {
    const Json& rows = nlohmannRows();
    QByteArray text;
    writeReused(state, "korva.kept", [&] {
        text.resize(0);
        korva::json::appendReadableText(rows, text);
        benchmark::DoNotOptimize(text.data());
        return std::size_t(text.size());
    });
}
BENCHMARK(BM_KorvaReadableTextReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWriterReusedBuffer(benchmark::State& state) {
    const rapidjson::Document& rows = rapidRows();
    rapidjson::StringBuffer buffer;
    writeReused(state, "rapidjson.kept", [&] {
        buffer.Clear();
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        rows.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
        return buffer.GetSize();
    });
}
BENCHMARK(BM_RapidJsonPrettyWriterReusedBuffer)->Unit(benchmark::kMillisecond);

// dump(2) is this serializer writing into a new string; here it writes into a kept one.
void BM_NlohmannSerializerReusedBuffer(benchmark::State& state) {
    const Json& rows = nlohmannRows();
    std::string text;
    writeReused(state, "nlohmann.kept", [&] {
        text.clear();
        nlohmann::detail::serializer<Json> serializer(
            nlohmann::detail::output_adapter<char, std::string>(text), ' ');
        serializer.dump(rows, true, false, 2);
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_NlohmannSerializerReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump2(benchmark::State& state) {
    const Json& rows = nlohmannRows();
    std::size_t bytes = 0;
    const CpuPerRun cpu(state, "nlohmann.fresh");
    for (auto _ : state) {
        std::string text = rows.dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_NlohmannDump2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Each writer against ours, with fresh buffers and with kept ones.
    struct Rival {
        const char* name;
        const char* target;
        const char* goal;
    };
    const Rival rivals[] = {{"nlohmann", "nlohmann-dump2", ">=3"},
                            {"rapidjson", "rapidjson-pretty", ">=1.5"}};
    const std::pair<std::string, std::string> buffers[] = {{".fresh", ""}, {".kept", ".kept-buffer"}};
    const auto& cpu = cpuPerRun();
    for (const auto& [buffer, label] : buffers)
        for (const Rival& rival : rivals) {
            const std::string ours = "korva" + buffer, theirs = rival.name + buffer;
            if (cpu.count(ours) && cpu.count(theirs))
                korva::bench::reportTarget("json.text" + label + ".vs-" + rival.target,
                                           cpu.at(theirs) / cpu.at(ours), rival.goal);
        }
    korva::bench::printTargets();
}
