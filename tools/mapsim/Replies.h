#pragma once

// The normal answers of the simulated map service, one function per endpoint,
// free of any server state: the server hands in a snapshot of what it knows.

#include "MapSim.h"
#include "Text.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mapsim {

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

struct Reply
{
    int status = 200;
    std::string contentType = kJsonType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct Catalogue
{
    std::vector<Place> places;
    std::map<std::string, int> placeTotals; // keyword (UTF-8) -> number of results
    std::string ipLocationBody;             // UTF-8
};

inline constexpr int kDefaultPlaceTotal = 45;
inline constexpr int kMaxPlaceTotal = 400;

// The answer for a GET of `path` with the decoded query `params`.
Reply answer(const std::string& path, const text::Params& params, const Catalogue& data);

std::vector<Place> builtinPlaces();
// The stand-in for the vendor's map script (MapScript.cpp).
std::string mapScriptStandIn();
std::string defaultIpLocationBody();

// Distance in metres along the earth's surface (sphere of the WGS84 equator radius).
double greatCircleMetres(double lng1, double lat1, double lng2, double lat2);

// The route matrix's road distance (metres) and travel time (seconds) from
// point 1 to point 2 for a way of travel ("driving", "riding", "walking") and,
// when driving, a route preference (tactics 10-13).
struct RouteCost
{
    long long metres = 0;
    long long seconds = 0;
};
RouteCost routeCost(const std::string& mode, int tactic, double lng1, double lat1, double lng2, double lat2);
// Origins × destinations one route matrix request may ask for.
inline constexpr int kRouteMatrixMaxElements = 50;

// Picture bodies: deterministic for the same arguments.
struct MapPoint
{
    double lng = 0, lat = 0;
};
std::string staticMapPng(int width, int height, int zoom, const MapPoint* centre, const std::vector<MapPoint>& markers);
std::string panoramaJpeg(int width, int height, unsigned seed);

} // namespace mapsim
