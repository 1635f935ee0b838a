// Text: the atlas holds each glyph's coverage in red, green and blue (alpha
// 255 inside a glyph's box, 0 elsewhere). The caption takes its text's
// colour (white unless set), the coverage scaling its alpha, so blending
// lays it over whatever was drawn beneath.
#version 330 core

in vec2 atlas_coordinate;
in vec4 text_colour;

uniform sampler2D atlas;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(atlas, atlas_coordinate);
    fragment_colour = vec4(text_colour.rgb, text_colour.a * texel.r * texel.a);
}
