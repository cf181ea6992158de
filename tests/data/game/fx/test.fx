// Two timed actions: a sound from 1 s to 3 s, and a light from 0.5 s to 3.7 s.
fx fx/test {
    {
        delay 1
        duration 2
        sound "snd_test_hum"
    }
    {
        name "flash"
        delay 0.5
        duration 3.2
        fadeOut 1
        light "lights/round", 1, 0.5, 0.25, 64
    }
}
