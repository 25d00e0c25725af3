# The peer of bench_gps_tsp_route: networkx computes the distance matrix of
# the stops over the same road network (one Dijkstra search per stop) and
# orders them with its simulated_annealing_tsp, starting from a greedy tour.
# Prints "matrix <seconds>" and "tour <seconds> <length>".
import sys
import time

import networkx as nx
from networkx.algorithms import approximation


def main():
    edges_path, stops_path = sys.argv[1], sys.argv[2]
    graph = nx.Graph()
    with open(edges_path) as edges:
        for line in edges:
            a, b, w = line.split()
            a, b, w = int(a), int(b), float(w)
            if not graph.has_edge(a, b) or graph[a][b]["weight"] > w:
                graph.add_edge(a, b, weight=w)
    stops = [int(s) for s in open(stops_path).read().split()]
    start = time.perf_counter()
    matrix = {}
    for s in stops:
        lengths = nx.single_source_dijkstra_path_length(graph, s)
        matrix[s] = {t: lengths[t] for t in stops}
    print("matrix", time.perf_counter() - start)
    complete = nx.Graph()
    for i, a in enumerate(stops):
        for b in stops[i + 1:]:
            complete.add_edge(a, b, weight=matrix[a][b])
    start = time.perf_counter()
    cycle = approximation.simulated_annealing_tsp(complete, "greedy", source=stops[0], seed=20261217)
    seconds = time.perf_counter() - start
    length = sum(matrix[cycle[k]][cycle[k + 1]] for k in range(len(cycle) - 1))
    print("tour", seconds, length)


main()
