#ifndef TESTS_RENDERER_WORLD_PROCBUILDER_H
#define TESTS_RENDERER_WORLD_PROCBUILDER_H

// Writes world files (.proc) as the map compiler does: the header, comments,
// "model", "shadowModel", "interAreaPortals" and "nodes" sections. The
// fixture map is two box rooms of ROOM_SIZE side by side along x, joined by
// one four-point portal in the plane x = ROOM_SIZE, split by one node. The
// grid map has N x N such rooms, a portal between every two neighbours and
// a balanced tree numbered in preorder. The tube is N rooms in a row along
// x, each joined to the next.

#include <cstdio>
#include <string>
#include <vector>

constexpr float ROOM_SIZE = 128.0f;

struct procPortal_t {
    int areaA;
    int areaB;
    std::vector<std::string> points;  // "( x y z )", wound as seen from areaA
    std::string fade;                 // the optional "( image first cull )" part, or empty
};

struct procNode_t {
    std::string plane;  // "( a b c d )"
    int front;
    int back;
};

class ProcBuilder {
public:
    std::string header = "PROC \"4\" 1105723392";
    std::vector<std::string> models;
    std::vector<std::string> shadowModels;
    int numAreas = 0;
    std::vector<procPortal_t> portals;
    std::vector<procNode_t> nodes;
    bool writePortals = true;
    bool writeNodes = true;

    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
    static std::string Point(float x, float y, float z) {
        return "( " + Number(x) + " " + Number(y) + " " + Number(z) + " )";
    }

    // An area model: one floor quad of the room whose corner is (x, y).
    static std::string FloorModel(int area, float x, float y, const char* material = "textures/base/floor") {
        const std::string v0 = "( " + Number(x) + " " + Number(y) + " 0 0 0 0 0 1 )";
        const std::string v1 = "( " + Number(x + ROOM_SIZE) + " " + Number(y) + " 0 1 0 0 0 1 )";
        const std::string v2 = "( " + Number(x + ROOM_SIZE) + " " + Number(y + ROOM_SIZE) + " " +
                               Number(ROOM_SIZE) + " 1 1 0 0 1 )";
        const std::string v3 = "( " + Number(x) + " " + Number(y + ROOM_SIZE) + " 0 0 1 0 0 1 )";
        return "model { /* area model */ \"_area" + std::to_string(area) + "\" 1\n  { \"" + material +
               "\" 4 6\n    " + v0 + " " + v1 + " " + v2 + " " + v3 + "\n    0 1 2 0 2 3\n  }\n}\n";
    }

    std::string Text() const {
        std::string text = header + "\n// generated world file\n\n";
        for (const std::string& model : models) {
            text += model;
        }
        for (const std::string& shadow : shadowModels) {
            text += shadow;
        }
        if (writePortals) {
            text += "interAreaPortals { " + std::to_string(numAreas) + " " + std::to_string(portals.size()) +
                    "\n";
            for (const procPortal_t& portal : portals) {
                text += "  /* iap */ " + std::to_string(portal.points.size()) + " " +
                        std::to_string(portal.areaA) + " " + std::to_string(portal.areaB);
                for (const std::string& point : portal.points) {
                    text += " " + point;
                }
                text += " " + portal.fade + "\n";
            }
            text += "}\n";
        }
        if (writeNodes) {
            text += "nodes { " + std::to_string(nodes.size()) + "\n";
            for (const procNode_t& node : nodes) {
                text += "  " + node.plane + " " + std::to_string(node.front) + " " + std::to_string(node.back) +
                        "\n";
            }
            text += "}\n";
        }
        return text;
    }

    // The portal in the plane x = planeX between the room on its low side
    // (areaA) and the room on its high side, spanning y from y0.
    static procPortal_t PortalAlongX(int areaA, int areaB, float planeX, float y0) {
        const float y1 = y0 + ROOM_SIZE;
        return {areaA, areaB,
                {Point(planeX, y0, 0), Point(planeX, y1, 0), Point(planeX, y1, ROOM_SIZE),
                 Point(planeX, y0, ROOM_SIZE)},
                ""};
    }
    static procPortal_t PortalAlongY(int areaA, int areaB, float planeY, float x0) {
        const float x1 = x0 + ROOM_SIZE;
        return {areaA, areaB,
                {Point(x0, planeY, 0), Point(x0, planeY, ROOM_SIZE), Point(x1, planeY, ROOM_SIZE),
                 Point(x1, planeY, 0)},
                ""};
    }

    // Two rooms, one portal, one node; one shadow model.
    static ProcBuilder TwoRooms() {
        ProcBuilder proc;
        proc.models = {FloorModel(0, 0, 0), FloorModel(1, ROOM_SIZE, 0)};
        proc.shadowModels = {"shadowModel { \"_prelight_lamp\" 4 3 3 6 0\n  ( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) "
                             "( 0 0 64 )\n  0 1 2 0 2 3\n}\n"};
        proc.numAreas = 2;
        proc.portals = {PortalAlongX(0, 1, ROOM_SIZE, 0)};
        proc.nodes = {{"( 1 0 0 -128 )", -2, -1}};
        return proc;
    }

    // N x N rooms; area of room (i, j) is j * n + i.
    static ProcBuilder Grid(int n) {
        ProcBuilder proc;
        proc.numAreas = n * n;
        for (int j = 0; j < n; j++) {
            for (int i = 0; i < n; i++) {
                const int area = j * n + i;
                proc.models.push_back(FloorModel(area, i * ROOM_SIZE, j * ROOM_SIZE));
                if (i + 1 < n) {
                    proc.portals.push_back(PortalAlongX(area, area + 1, (i + 1) * ROOM_SIZE, j * ROOM_SIZE));
                }
                if (j + 1 < n) {
                    proc.portals.push_back(PortalAlongY(area, area + n, (j + 1) * ROOM_SIZE, i * ROOM_SIZE));
                }
            }
        }
        proc.AddGridNodes(n, 0, n, 0, n);
        return proc;
    }

    // N rooms along x; room i is area i.
    static ProcBuilder Tube(int n) {
        ProcBuilder proc;
        proc.numAreas = n;
        for (int i = 0; i < n; i++) {
            proc.models.push_back(FloorModel(i, i * ROOM_SIZE, 0));
            if (i + 1 < n) {
                proc.portals.push_back(PortalAlongX(i, i + 1, (i + 1) * ROOM_SIZE, 0));
            }
        }
        proc.AddGridNodes(n, 0, n, 0, 1);
        return proc;
    }

private:
    // Splits the cells [x0, x1) x [y0, y1) along their longer side; returns
    // the child value of the range.
    int AddGridNodes(int n, int x0, int x1, int y0, int y1) {
        if (x1 - x0 == 1 && y1 - y0 == 1) {
            return -1 - (y0 * n + x0);
        }
        const int index = static_cast<int>(nodes.size());
        nodes.push_back({});
        std::string plane;
        int front;
        int back;
        if (x1 - x0 >= y1 - y0) {
            const int mid = (x0 + x1) / 2;
            plane = "( 1 0 0 " + Number(-mid * ROOM_SIZE) + " )";
            front = AddGridNodes(n, mid, x1, y0, y1);
            back = AddGridNodes(n, x0, mid, y0, y1);
        } else {
            const int mid = (y0 + y1) / 2;
            plane = "( 0 1 0 " + Number(-mid * ROOM_SIZE) + " )";
            front = AddGridNodes(n, x0, x1, mid, y1);
            back = AddGridNodes(n, x0, x1, y0, mid);
        }
        nodes[index] = {plane, front, back};
        return index;
    }
};

#endif
