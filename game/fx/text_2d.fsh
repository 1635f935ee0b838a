// Text: the atlas holds each glyph's coverage in red, green and blue (alpha
// 255 inside a glyph's box, 0 elsewhere). The caption is white, its coverage
// becoming alpha, so blending lays it over whatever was drawn beneath.
#version 330 core

in vec2 atlas_coordinate;

uniform sampler2D atlas;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(atlas, atlas_coordinate);
    fragment_colour = vec4(1.0, 1.0, 1.0, texel.r * texel.a);
}
