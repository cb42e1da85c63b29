/*
 * Checks a source tree against a layer manifest: every .h and .cpp under src must be listed in
 * exactly one declared layer, each include may reach only layers its layer permits, and include
 * loops between units are reported. Checker reads the manifest in its constructor; run then lists
 * unassigned files, scans each listed file's includes while building a graph of units, and turns
 * each strongly connected group of that graph into one loop report. Every problem becomes one line
 * of text in the returned report, alongside the number of listed files.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

const std::string sourceFolder = "src";
const std::string gameList = "src/AllGames.cpp";
const std::string socketPlatform = "src/SocketPlatform.cpp";
// Matched as plain prefixes of the include name, so "netdb" catches netdb.h and "winsock" catches
// winsock2.h.
const std::array<std::string_view, 6> socketHeaderPrefixes = {"sys/socket", "netinet/", "arpa/",
                                                              "netdb",      "poll.h",   "winsock"};
// A forbidden root matches only when one of these follows it: root SDL matches SDL.h and
// SDL_video.h but not SDL3/SDL.h.
constexpr std::string_view rootEnds = "/._";
// On a layer or game line, the words after this marker are forbidden include roots.
constexpr std::string_view forbidMarker = ";forbid";

struct Layer {
    std::set<std::string> mayInclude;  // the layer itself among them
    std::vector<std::string> forbiddenRoots;
    // Game layers add two rules: outside headers of a game may be included only from gameList, and
    // includes within one game add no loop edges.
    bool game = false;
};

struct Include {
    std::string name;
    bool angle = false;

    // Rebuilds the include as written, for messages.
    std::string spelled() const { return angle ? "<" + name + ">" : "\"" + name + "\""; }
};

// The first include that makes one unit depend on another, to name in a loop.
struct Edge {
    // The including file, and the include text as spelled there.
    std::string file;
    std::string include;
};

using Graph = std::map<std::string, std::map<std::string, Edge>>;

// Splits on any whitespace; an empty line gives no words.
std::vector<std::string> words(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Accepts lines such as "#include "x.h"" or " # include <x.h>", with blanks allowed around the #;
// any other line, an empty name or a missing closing delimiter gives nullopt.
std::optional<Include> parseInclude(const std::string& line)
{
    constexpr std::string_view blanks = " \t";
    constexpr std::string_view directive = "include";
    std::size_t at = line.find_first_not_of(blanks);
    if (at == std::string::npos || line[at] != '#')
        return std::nullopt;
    at = line.find_first_not_of(blanks, at + 1);
    if (at == std::string::npos || line.compare(at, directive.size(), directive) != 0)
        return std::nullopt;
    at = line.find_first_not_of(blanks, at + directive.size());
    // "#include_next" fails here because the character after "include" is '_', not a quote or
    // bracket.
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return std::nullopt;
    const bool angle = line[at] == '<';
    const std::size_t end = line.find(angle ? '>' : '"', at + 1);
    if (end == std::string::npos || end == at + 1)
        return std::nullopt;
    return Include{line.substr(at + 1, end - at - 1), angle};
}

std::string unitOf(const std::string& file)
{
    // Drops the extension, so src/a.h and src/a.cpp form one unit, src/a.
    return fs::path(file).replace_extension().generic_string();
}

bool hasRoot(const std::string& name, std::string_view root)
{
    // Requires a character after the root, so an include named exactly as the root does not match.
    return name.size() > root.size() && name.compare(0, root.size(), root) == 0 &&
        rootEnds.find(name[root.size()]) != std::string_view::npos;
}

bool isSocketHeader(const std::string& name)
{
    return std::any_of(socketHeaderPrefixes.begin(), socketHeaderPrefixes.end(),
                       [&](std::string_view prefix) { return name.compare(0, prefix.size(), prefix) == 0; });
}

class Checker {
public:
    // The manifest is read here, so its own problems are reported before any from run.
    Checker(fs::path sourceRoot, std::istream& manifest) : root_(std::move(sourceRoot)) { readManifest(manifest); }

    LayerCheckReport run()
    {
        // Reports come in this order: unlisted files, then include problems per file in path
        // order, then loops.
        findFilesWithoutLayer();
        for (const auto& [file, layerName] : layerOf_) {
            const auto layer = layers_.find(layerName);
            // Files listed under an undeclared layer were already reported while reading and are
            // not scanned.
            if (layer != layers_.end())
                checkIncludes(file, layerName, layer->second);
        }
        findLoops();
        // Counts every listed file, including those whose layer is undeclared.
        return {std::move(violations_), layerOf_.size()};
    }

private:
    void readManifest(std::istream& manifest)
    {
        for (std::string line; std::getline(manifest, line);) {
            const std::vector<std::string> fields = words(line);
            // Blank and one-word lines are skipped.
            if (fields.size() < 2)
                continue;
            const std::string& kind = fields[0];
            const std::string& name = fields[1];
            if (kind == "layer" || kind == "game") {
                // A repeated layer name resets its may list and game flag; its forbidden roots are
                // replaced only if the new line has ;forbid.
                Layer& layer = layers_[name];
                layer.game = kind == "game";
                const std::size_t forbid = line.find(forbidMarker);
                // Only text before ;forbid is searched for may, so a forbidden root spelled may is
                // not taken as a layer.
                const std::vector<std::string> head = words(line.substr(0, forbid));
                // Every word after may names an allowed layer; with no may a layer may include
                // only itself.
                const auto may = std::find(head.begin(), head.end(), "may");
                layer.mayInclude = {name};
                if (may != head.end())
                    layer.mayInclude.insert(std::next(may), head.end());
                if (forbid != std::string::npos)
                    layer.forbiddenRoots = words(std::string_view(line).substr(forbid + forbidMarker.size()));
            } else if (kind == "file" && fields.size() == 3) {
                // A file line is "file <layer> <path>"; the first listing wins and a second is
                // reported and ignored.
                const auto [listed, added] = layerOf_.emplace(fields[2], name);
                if (!added)
                    violations_.push_back(fields[2] + " is listed in two layers: " + listed->second + " and " + name);
            }
        }
        // Checked after all lines, so a layer may be declared after its files.
        for (const auto& [file, layer] : layerOf_) {
            if (!layers_.count(layer))
                violations_.push_back(file + " is listed in layer " + layer + ", which the manifest does not declare");
        }
    }

    void findFilesWithoutLayer()
    {
        std::error_code error;
        std::set<std::string> unlisted;
        // An error ends the walk quietly; a missing src folder yields no unlisted files.
        for (fs::recursive_directory_iterator it(root_ / sourceFolder, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& path = it->path();
            if (!it->is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            // Relative to the root with forward slashes, the form the manifest's file lines are
            // compared against.
            const std::string file = path.lexically_relative(root_).generic_string();
            if (!layerOf_.count(file))
                unlisted.insert(file);
        }
        for (const std::string& file : unlisted)
            violations_.push_back(file + " belongs to no layer");
    }

    // The file the compiler takes for the include, relative to the source root.
    std::optional<std::string> resolve(const std::string& file, const Include& include) const
    {
        std::vector<fs::path> candidates;
        // Quoted includes try the including file's folder first; both kinds then try src.
        if (!include.angle)
            candidates.push_back(fs::path(file).parent_path() / include.name);
        candidates.push_back(fs::path(sourceFolder) / include.name);
        for (const fs::path& candidate : candidates) {
            std::error_code error;
            if (fs::is_regular_file(root_ / candidate, error))
                return candidate.lexically_normal().generic_string();
        }
        return std::nullopt;
    }

    void checkIncludes(const std::string& file, const std::string& layerName, const Layer& layer)
    {
        // A file that cannot be opened yields no lines and no problems.
        std::ifstream in(root_ / file);
        for (std::string line; std::getline(in, line);) {
            const std::optional<Include> include = parseInclude(line);
            if (!include)
                continue;
            const std::optional<std::string> target = resolve(file, *include);
            // An include that is not found, or found but not listed, is treated as an outside
            // header.
            const auto targetLayer = target ? layerOf_.find(*target) : layerOf_.end();
            if (targetLayer != layerOf_.end())
                checkProjectInclude(file, layerName, layer, *include, *target, targetLayer->second);
            else
                checkOutsideInclude(file, layerName, layer, *include);
        }
    }

    void checkProjectInclude(const std::string& file, const std::string& layerName, const Layer& layer,
                             const Include& include, const std::string& target, const std::string& targetLayer)
    {
        const auto declared = layers_.find(targetLayer);
        const bool targetIsGame = declared != layers_.end() && declared->second.game;
        if (!layer.mayInclude.count(targetLayer)) {
            violations_.push_back(file + " (layer " + layerName + ") includes " + include.spelled() + " (" + target +
                                  ", layer " + targetLayer + ")");
        } else if (targetIsGame && targetLayer != layerName && file != gameList) {
            violations_.push_back(file + " includes " + include.spelled() + " (" + target + "), a header of the game " +
                                  targetLayer + "; only " + gameList + " may");
        }
        const std::string from = unitOf(file);
        const std::string to = unitOf(target);
        // Edges are added even for disallowed includes, so loops are found whatever the layer
        // rules say; the from != to test drops a unit's own header.
        if (from != to && !(layer.game && layerName == targetLayer))
            graph_[from].emplace(to, Edge{file, include.spelled()});
    }

    void checkOutsideInclude(const std::string& file, const std::string& layerName, const Layer& layer,
                             const Include& include)
    {
        for (const std::string& root : layer.forbiddenRoots) {
            // Each matching root is reported separately.
            if (hasRoot(include.name, root))
                violations_.push_back(file + " (layer " + layerName + ") includes " + include.spelled() +
                                      ", a header its layer forbids (" + root + ")");
        }
        // Applies to every layer, with no exception but socketPlatform.
        if (file != socketPlatform && isSocketHeader(include.name))
            violations_.push_back(file + " includes " + include.spelled() + ", an OS socket header; only " +
                                  socketPlatform + " may");
    }

    // Reports one loop through each group of units that all reach one another.
    void findLoops()
    {
        for (const std::set<std::string>& group : stronglyConnectedGroups()) {
            // Single-unit groups are skipped; there are no self-edges, so they are never loops.
            if (group.size() > 1)
                violations_.push_back(describeLoop(group));
        }
    }

    // Tarjan's algorithm over the unit graph.
    std::vector<std::set<std::string>> stronglyConnectedGroups() const
    {
        std::map<std::string, std::size_t> index, lowest;
        std::vector<std::string> stack;
        std::set<std::string> onStack;
        std::vector<std::set<std::string>> groups;
        std::function<void(const std::string&)> visit = [&](const std::string& unit) {
            // Units are numbered in visit order; index.size() before inserting is the next number.
            const std::size_t order = index.size();
            index[unit] = order;
            lowest[unit] = order;
            stack.push_back(unit);
            onStack.insert(unit);
            const auto out = graph_.find(unit);
            if (out != graph_.end()) {
                for (const auto& [next, edge] : out->second) {
                    if (!index.count(next)) {
                        visit(next);
                        // A unit reaching back through a child inherits the child's lowest reach.
                        lowest[unit] = std::min(lowest[unit], lowest[next]);
                    } else if (onStack.count(next)) {
                        // An edge to a unit still on the stack closes a loop within the current
                        // search.
                        lowest[unit] = std::min(lowest[unit], index[next]);
                    }
                }
            }
            // Only a unit whose lowest reach is its own index roots a group; others stay on the
            // stack for their root to collect.
            if (lowest[unit] != index[unit])
                return;
            std::set<std::string> group;
            std::string member;
            // Everything above the root on the stack, and the root, forms the group.
            do {
                member = stack.back();
                stack.pop_back();
                onStack.erase(member);
                group.insert(member);
            } while (member != unit);
            groups.push_back(std::move(group));
        };
        // Only units with outgoing edges are keys; a unit that is only a target cannot be in a
        // loop, and visit still handles it when reached.
        for (const auto& entry : graph_) {
            if (!index.count(entry.first))
                visit(entry.first);
        }
        return groups;
    }

    // The shortest loop from the group's first unit back to it, with the include behind each step.
    std::string describeLoop(const std::set<std::string>& group) const
    {
        // The set's first, alphabetically least unit, so the report is the same on every run.
        const std::string& start = *group.begin();
        std::map<std::string, std::string> cameFrom;
        std::deque<std::string> queue = {start};
        // Breadth-first inside the group; start is not marked at first, so the search stops once
        // an edge leads back to it, giving a shortest loop through start.
        while (!queue.empty() && !cameFrom.count(start)) {
            const std::string unit = queue.front();
            queue.pop_front();
            for (const auto& [next, edge] : graph_.at(unit)) {
                if (group.count(next) && !cameFrom.count(next)) {
                    cameFrom[next] = unit;
                    queue.push_back(next);
                }
            }
        }
        std::vector<std::string> loop = {start};
        // Walks predecessors back from start's, collecting the loop in reverse.
        for (std::string unit = cameFrom.at(start); unit != start; unit = cameFrom.at(unit))
            loop.push_back(unit);
        loop.push_back(start);
        // For a and b including each other this gives a -> b -> a; the message reads "include loop
        // between units: src/a -> src/b -> src/a (src/a.cpp includes "b.h"; src/b.h includes
        // "a.h")".
        std::reverse(loop.begin(), loop.end());

        std::string units, includes;
        for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
            const Edge& edge = graph_.at(loop[i]).at(loop[i + 1]);
            units += loop[i] + " -> ";
            includes += (i ? "; " : "") + edge.file + " includes " + edge.include;
        }
        return "include loop between units: " + units + start + " (" + includes + ")";
    }

    fs::path root_;
    std::map<std::string, Layer> layers_;
    std::map<std::string, std::string> layerOf_;
    std::vector<std::string> violations_;
    Graph graph_;
};

}  // namespace

LayerCheckReport checkLayers(const fs::path& sourceRoot, std::istream& manifest)
{
    return Checker(sourceRoot, manifest).run();
}
