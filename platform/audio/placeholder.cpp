// placeholder until the sound layer lands
