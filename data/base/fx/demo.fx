// The hall's glow: a small dim round light that shines for two seconds, fades
// for one, and comes back a moment later.
fx fx/demo_glow {
    {
        name "glow"
        duration 3
        fadeOut 1
        light "lights/demo_round", 0.3, 0.2, 0.1, 24
    }
}

// A boss creature's laser glow at its gun's muzzle and where the laser
// strikes: a small red light, steady until the creature switches it off.
fx fx/demo_laser_glow {
    {
        name "glow"
        duration 86400
        light "lights/demo_round", 0.6, 0.05, 0.05, 24
    }
}

// An energy node's glow while it is lit: the hall glow's light, steady, for as
// long as the node keeps it (the node removes it once drained); a day of play
// stands for "until then".
fx fx/demo_node_glow {
    {
        name "glow"
        duration 86400
        light "lights/demo_round", 0.3, 0.2, 0.1, 24
    }
}

// The autocannon's vent: a second of steam from each rear nozzle once the
// barrel runs hot.
fx fx/demo_vent {
    {
        name "steam"
        duration 1
        particle "demo_steam.prt"
    }
}

// A soul's glows while it waits for the player, at most a minute (its
// "lifeTime"): a faint blue light every eye sees, and a pale wisp rising from
// it, which the soul shows only to a player in spirit walk.
fx fx/demo_soul {
    {
        name "glow"
        duration 60
        light "lights/demo_round", 0.15, 0.25, 0.5, 32
    }
}

fx fx/demo_soul_spirit {
    {
        name "wisp"
        duration 60
        particle "demo_soul_wisp.prt"
    }
}

// The player leaving his body: a short pale blue flash at his eyes that fades
// within a third of a second.
fx fx/spirit_walk_flash {
    {
        name "flash"
        duration 0.3
        fadeOut 0.25
        light "lights/demo_round", 0.2, 0.35, 0.6, 48
    }
}

// The player back in his body: a short warm glow at his waist, as brief.
fx fx/spirit_return {
    {
        name "glow"
        duration 0.3
        fadeOut 0.25
        light "lights/demo_round", 0.5, 0.4, 0.25, 48
    }
}

// A hit on a force field: a short blue-white flash where it struck, gone
// within a third of a second.
fx fx/demo_field_hit {
    {
        name "flash"
        duration 0.3
        fadeOut 0.25
        light "lights/demo_round", 0.3, 0.5, 0.8, 40
    }
}
